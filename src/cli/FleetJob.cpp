// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FleetJob.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "texts/Quoting.h"

#include "model/ClockOffset.h"
#include "model/DeviceGates.h"

#include "history/core/HistoryExport.h"
#include "link/NetworkAddress.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/InterruptWatcher.h"
#include "sim/DeviceNumbers.h"

#include <algorithm>

namespace tamers2::cli {

namespace {

// No offset gives an empty cell, which stays distinct from a measured offset of 0.
QString offsetText(const std::optional<qint64> &offset) { return offset ? QString::number(*offset) : QString(); }

// The cells follow the order of kTitles, and the text and CSV tables pair them by position only. A
// new column has to go into both at the same place; the JSON table has its own list of keys.
QStringList cellsOf(const FleetRow &row)
{
    return {QString::number(row.number),
            row.port,
            QString::number(row.versionCode),
            row.action,
            row.ok ? QStringLiteral("ok") : QStringLiteral("failed"),
            row.result,
            offsetText(row.clockOffsetS)};
}

const QStringList kTitles{QStringLiteral("number"),        QStringLiteral("port"),   QStringLiteral("version code"),
                          QStringLiteral("action"),        QStringLiteral("status"), QStringLiteral("result"),
                          QStringLiteral("clock offset s")};

// One instrument: its version code, its clock against the computer's, then the command.
FleetRow runOne(const FleetTarget &target, const FleetAction &action, SerialPortFactory ports,
                InterruptWatcher *interrupts)
{
    FleetRow row;
    row.number = target.number;
    row.port = target.port;
    row.action = action.name;
    // Each instrument gets a session of its own, which ends when this function returns. The
    // factory moved here is this call's copy, so the job can still use its own for the next
    // instrument.
    DeviceSession session(target.port, target.number, interrupts, std::move(ports));
    row.versionCode = session.queryVersion();
    // A version code of 0 means the query failed. The row then carries the session's reason, and
    // neither the clock nor the command is tried.
    if (row.versionCode == 0) {
        row.result = session.failure();
        return row;
    }
    // Where the general page reads the clock; the command itself may set it.
    if (PlanRead(row.versionCode, Page::Main).refreshClock) {
        // Read before the command runs, so when the command sets the clock the row shows how far
        // off it was beforehand. A clock that cannot be read leaves the offset unset and does not
        // stop the command.
        const QDateTime clock = session.queryClock();
        if (!clock.isNull())
            row.clockOffsetS = ClockOffsetS(clock, QDateTime::currentDateTime());
    }
    Outcome outcome;
    QStringList said;
    {
        // Collects what the command prints so that it can go into the row. The lines must be
        // fetched inside this block, because the capture ends with it.
        const CapturedLines captured;
        outcome = action.run(session);
        said = captured.lines();
    }
    // The result is the error after a failure, the state of verification after a write, and
    // otherwise the captured lines in one cell: "a" and "b" become "a; b".
    row.ok = outcome.ok();
    if (!row.ok)
        row.result = outcome.error;
    else if (action.writes)
        row.result = session.lastWriteVerified() ? QStringLiteral("verified") : QStringLiteral("not verified");
    else
        row.result = said.join(QStringLiteral("; "));
    return row;
}

} // namespace

// True when no instrument depends on a separately given port. A scan needs one; history entries
// can bring their own. The middle condition is there because all_of holds for an empty list, which
// would make empty options pass. One typed target without a port is enough for false.
bool FleetOptions::namesPorts() const
{
    return !fromScan && (fromHistory || !targets.empty())
           && std::all_of(targets.begin(), targets.end(), [](const FleetTarget &t) { return !t.port.isEmpty(); });
}

// Returns an empty string when the text was taken, otherwise the message to show. Repeated calls
// add to the same options, so typed numbers, scan and history can be combined.
QString AddFleetDevices(const QString &text, FleetOptions &options)
{
    if (text == QLatin1String("scan")) {
        options.fromScan = true;
        return {};
    }
    if (text == QLatin1String("history")) {
        options.fromHistory = true;
        return {};
    }
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString port = colon < 0 ? QString() : text.left(colon);
    // Text such as ":5" would otherwise give an empty port and pass for a target that leaves its
    // port to the line.
    if (colon == 0)
        return QStringLiteral("--devices %1 names no port before the colon").arg(QuoteInput(text));
    if (IsNetworkPortName(port) && !ParseNetworkPort(port))
        return QStringLiteral("--devices %1: %2 is no network port: give tcp://HOST:PORT:NUMBERS or "
                              "rfc2217://HOST:PORT:NUMBERS with a port from 1 to 65535")
            .arg(QuoteInput(text), QuoteInput(port));
    QString error;
    const auto numbers = sim::ParseDeviceNumbers(text.mid(colon + 1), &error);
    if (!numbers)
        return QStringLiteral("--devices %1: %2").arg(QuoteInput(text), error);
    for (const quint16 number : *numbers) {
        const FleetTarget target{port, number};
        // Looks through the targets of earlier calls as well as this one. Numbers ahead of the
        // repeated one have already been added, so options should not be used after an error.
        if (std::find(options.targets.begin(), options.targets.end(), target) != options.targets.end())
            return QStringLiteral("--devices names instrument %1%2 twice")
                .arg(number)
                .arg(port.isEmpty() ? QString() : QStringLiteral(" on %1").arg(QuoteInput(port)));
        options.targets.push_back(target);
    }
    return {};
}

// Works through the targets one after another and returns one row for each, in the same order,
// whether it succeeded, failed or was never begun.
std::vector<FleetRow> RunFleetJob(const std::vector<FleetTarget> &targets, const FleetAction &action,
                                  SerialPortFactory ports, InterruptWatcher *interrupts,
                                  const std::function<void(int index, const FleetTarget &)> &starting)
{
    std::vector<FleetRow> rows;
    for (const FleetTarget &target : targets) {
        // Looked at before each instrument. After an interrupt the loop goes on without opening
        // sessions, so the remaining targets still appear in the table as not done.
        if (InterruptWatcher::interrupted()) {
            FleetRow undone;
            undone.number = target.number;
            undone.port = target.port;
            undone.action = action.name;
            undone.result = QStringLiteral("not done: the job was stopped by the user");
            rows.push_back(undone);
            continue;
        }
        // Each earlier target has added exactly one row, so the number of rows is the index of
        // this target.
        if (starting)
            starting(int(rows.size()), target);
        rows.push_back(runOne(target, action, ports, interrupts));
    }
    return rows;
}

QStringList FleetTableLines(const std::vector<FleetRow> &rows)
{
    QStringList lines{kTitles.join(QLatin1Char('\t'))};
    for (const FleetRow &row : rows) {
        QStringList cells = cellsOf(row);
        // A port's name and a command's message quote input: neither may split the table.
        for (QString &cell : cells)
            cell = EscapeControls(cell);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

// Keeps numbers and truth values as JSON types instead of the texts of cellsOf. A missing clock
// offset becomes null, while an offset of 0 stays 0.
QByteArray FleetTableJson(const std::vector<FleetRow> &rows)
{
    QJsonArray array;
    for (const FleetRow &row : rows)
        array.append(QJsonObject{
            {QStringLiteral("number"), row.number},
            {QStringLiteral("port"), row.port},
            {QStringLiteral("version_code"), row.versionCode},
            {QStringLiteral("action"), row.action},
            {QStringLiteral("ok"), row.ok},
            {QStringLiteral("result"), row.result},
            {QStringLiteral("clock_offset_s"), row.clockOffsetS ? QJsonValue(*row.clockOffsetS) : QJsonValue()},
        });
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// Nothing is put between the rows here, so the line ends have to come from CsvLine. The cells are
// passed on without the EscapeControls step of FleetTableLines.
QByteArray FleetTableCsv(const std::vector<FleetRow> &rows)
{
    QString text = CsvLine(kTitles, QLatin1Char(','));
    for (const FleetRow &row : rows)
        text += CsvLine(cellsOf(row), QLatin1Char(','));
    return text.toUtf8();
}

} // namespace tamers2::cli
