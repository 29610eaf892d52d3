// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

class QProgressBar;

namespace tamers2 {

// The window's transfer gauge: shown while a transfer runs, red for a write,
// its text the share done and the time taken. Hidden, it keeps its room, so
// a transfer starting or ending does not move the pages under the
// operator's pointer.
class TransferGauge
{
public:
    explicit TransferGauge(QProgressBar *bar);

    // A transfer began: the gauge from nothing, its clock from now.
    void start(bool write);
    // One more step of the transfer moved.
    void step();
    void hide();
    // The transfer holds (while the operator is asked), and goes on: the
    // time held is no time the transfer took.
    void hold();
    void goOn();
    // Since start(), less the time held.
    qint64 elapsed() const;

private:
    QProgressBar *m_bar;
    QElapsedTimer m_clock;
    QElapsedTimer m_heldSince;
    qint64 m_held = 0;
};

} // namespace tamers2
