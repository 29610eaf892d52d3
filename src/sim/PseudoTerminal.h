// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2::sim {

// A pseudo-terminal pair in raw mode. The master side is where the simulated
// instrument reads requests and writes replies; the program opens slavePath()
// like any serial port. A slave descriptor stays open here for the pair's whole
// life, so the master never sees a hang-up while the program closes and
// reopens the port between transfers; and whenever a program closes the
// port, the line's settings are put back for the next one.
class PseudoTerminal
{
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Creates the pair. False, with the failing step and the system's reason in *error.
    bool open(QString *error);
    void close();

    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

    // Readable when a program has closed the port (or was killed and the
    // system closed it); clientLeft() then reads the news.
    int closeWatchFd() const { return m_closeWatch; }
    // True when a program closed the port since the last call.
    bool clientLeft();
    // Puts the line back as open() made it: raw settings, not exclusive. A
    // program that was killed leaves its own settings and its exclusive mode
    // on the line; the next one to open it would find nothing to change and
    // be refused ("Invalid argument"), or be refused as the line is taken.
    bool restoreLine(QString *error = nullptr);

private:
    int m_master = -1;
    int m_slave = -1;
    int m_closeWatch = -1;
    QString m_slavePath;
};

} // namespace tamers2::sim
