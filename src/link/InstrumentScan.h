// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include "link/LinkFailure.h"
#include "link/SerialPort.h"
#include "link/TEEP.h"

#include <vector>

namespace tamers2 {

// The instrument numbers a scan asks, both inclusive.
struct ScanRange
{
    quint16 first = 0;
    quint16 last = 255;
    int count() const { return first <= last ? last - first + 1 : 0; }
};

// One instrument that answered the version query.
struct ScanAnswer
{
    quint16 number = 0;      // the number it answered with (its echo, when that differs from the one asked)
    quint16 askedNumber = 0; // the number the query was sent to
    quint8 versionCode = 0;
    QString versionText; // empty when the version code reads none or the read failed
};

// Finds the instruments on one port: asks every number of a range for its
// version code, one at a time with the link's own time-out, and reads the
// version text of each that answered as the general page's read does. Runs
// step by step from the event loop of the thread that owns it, on a TEEP of
// its own, so the caller's TEEP and its handlers are never touched.
class InstrumentScan : public QObject
{
    Q_OBJECT

public:
    // `ports` makes the ports as for a TEEP (TEEP::PortFactory()).
    InstrumentScan(const QString &port, SerialPortFactory ports, QObject *parent = nullptr);
    ~InstrumentScan() override;

    // Starts at range.first and returns at once; finished() follows. Ignored
    // while running. An empty range finishes at once with no answer.
    void start(const ScanRange &range);
    // Ends the scan after the number being asked; finished() follows.
    void stop();
    bool running() const { return m_running; }

    QString port() const { return m_port; }
    // Numbers asked so far, of total().
    int asked() const { return m_asked; }
    int total() const { return m_range.count(); }
    qint64 elapsedMs() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }
    // The time the numbers not yet asked will take at the pace so far; -1 before the first.
    qint64 msLeft() const;
    // Every instrument that answered, in the order found, each number once.
    const std::vector<ScanAnswer> &answers() const { return m_answers; }
    // Why the scan ended before its range did: a port that could not be
    // opened (no number can answer there) or a broken line. None otherwise,
    // also when stopped.
    LinkFailure failure() const { return m_failure; }
    QString failureText() const { return m_failureText; }
    bool stopped() const { return m_stopped; }

signals:
    void progress(int asked, int total);
    void answered(const tamers2::ScanAnswer &answer);
    void finished();

private:
    void askNext();
    void versionTextRead(bool error);
    void record(const ScanAnswer &answer);
    void finish();

    QString m_port;
    TEEP m_eep;
    ScanRange m_range;
    int m_asked = 0;
    bool m_running = false;
    bool m_stopRequested = false;
    bool m_stopped = false;
    ScanAnswer m_pending;
    std::vector<ScanAnswer> m_answers;
    LinkFailure m_failure = LinkFailure::None;
    QString m_failureText;
    QElapsedTimer m_clock;
};

} // namespace tamers2

Q_DECLARE_METATYPE(tamers2::ScanAnswer)
