// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FleetOptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "texts/Quoting.h"

#include "link/NetworkAddress.h"

#include "sim/DeviceNumbers.h"

#include <algorithm>

namespace tamers2::cli {

// Turns --devices values into a list of instruments and turns the finished rows of a job into
// tables. AddFleetDevices is called once for each value and adds to the same options, so numbers,
// ports, "scan" and "history" can be combined. namesPorts then tells whether the line still needs
// a port of its own. The two table functions share the result wording for the tool but differ in
// how they show an unknown clock offset.
bool FleetOptions::namesPorts() const
{
    // A scan needs the line's port, so it rules the answer out at once. With "history" alone the
    // list is empty and all_of holds for it, which gives true.
    return !fromScan && (fromHistory || !targets.empty())
           && std::all_of(targets.begin(), targets.end(), [](const FleetTarget &t) { return !t.port.isEmpty(); });
}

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
    // ":1,3" would otherwise leave the port empty, and an empty port means the line's own.
    if (colon == 0)
        return QStringLiteral("--devices %1 names no port before the colon").arg(QuoteInput(text));
    if (IsNetworkPortName(port) && !ParseNetworkPort(port))
        return QStringLiteral("--devices %1: %2 is no network port: give tcp://HOST:PORT:NUMBERS or "
                              "rfc2217://HOST:PORT:NUMBERS with a port from 1 to 65535")
            .arg(QuoteInput(text), QuoteInput(port));
    QString error;
    // With no colon lastIndexOf gives -1, so mid(0) takes the whole text. "COM3:1,3" gives port
    // COM3 and numbers "1,3".
    const auto numbers = sim::ParseDeviceNumbers(text.mid(colon + 1), &error);
    if (!numbers)
        return QStringLiteral("--devices %1: %2").arg(QuoteInput(text), error);
    for (const quint16 number : *numbers) {
        // Port and number are compared together, so number 1 may stand on two ports. On an error
        // the numbers before the repeated one stay in options.
        const FleetTarget target{port, number};
        if (std::find(options.targets.begin(), options.targets.end(), target) != options.targets.end())
            return QStringLiteral("--devices names instrument %1%2 twice")
                .arg(number)
                .arg(port.isEmpty() ? QString() : QStringLiteral(" on %1").arg(QuoteInput(port)));
        options.targets.push_back(target);
    }
    return {};
}

QStringList FleetTableLines(const std::vector<FleetRow> &rows)
{
    QStringList lines{FleetTitles(FleetWords::Tool).join(QLatin1Char('\t'))};
    for (const FleetRow &row : rows) {
        // Escaping comes before the join, so the only TABs left in a line are the ones between
        // cells.
        QStringList cells = FleetCells(row, FleetWords::Tool);
        // A port's name and a command's message quote input: neither may split the table.
        for (QString &cell : cells)
            cell = EscapeControls(cell);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

QByteArray FleetTableJson(const std::vector<FleetRow> &rows)
{
    QJsonArray array;
    for (const FleetRow &row : rows)
        array.append(QJsonObject{
            {QStringLiteral("number"), row.target.number},
            {QStringLiteral("port"), row.target.port},
            {QStringLiteral("version_code"), row.versionCode},
            {QStringLiteral("action"), row.action},
            {QStringLiteral("ok"), row.ok},
            {QStringLiteral("result"), FleetResultText(row, FleetWords::Tool)},
            {QStringLiteral("clock_offset_s"), row.clockOffsetS ? QJsonValue(*row.clockOffsetS) : QJsonValue()},
        });
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace tamers2::cli
