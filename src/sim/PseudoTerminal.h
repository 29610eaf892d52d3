#pragma once

#include <QString>

namespace tamers2::sim {

// A pseudo-terminal pair in raw mode. The master side is where the simulated
// instrument reads requests and writes replies; the program opens slavePath()
// like any serial port. A slave descriptor stays open here for the pair's whole
// life, so the master never sees a hang-up while the program closes and
// reopens the port between transfers.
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

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

} // namespace tamers2::sim
