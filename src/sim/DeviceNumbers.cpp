// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/DeviceNumbers.h"

#include <QStringList>

#include "texts/Quoting.h"

#include <set>

namespace tamers2::sim {

namespace {

// Reads a plain decimal number. An empty string passes the digit loop but fails in toUInt, which
// is how "5-", "-5" and "1,,3" are turned down.
std::optional<quint16> Number(const QString &text)
{
    // toUInt alone would take "+5" and " 5".
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const uint value = text.toUInt(&ok, 10);
    if (!ok || value > 65535)
        return std::nullopt;
    return quint16(value);
}

} // namespace

std::optional<std::vector<quint16>> ParseDeviceNumbers(const QString &text, QString *error)
{
    std::vector<quint16> numbers;
    std::set<quint16> seen;
    for (const QString &item : text.split(QLatin1Char(','))) {
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        const auto first = Number(dash < 0 ? item : item.left(dash));
        // The split is at the first dash, so in "5-9-12" the second part is "9-12", whose dash
        // Number rejects. A lone number becomes a range of one.
        const auto last = dash < 0 ? first : Number(item.mid(dash + 1));
        if (!first || !last || *first > *last) {
            *error =
                QStringLiteral("%1 is no instrument number 0..65535 nor a range such as 5-9").arg(QuoteInput(item));
            return std::nullopt;
        }
        // Counted before the range is expanded, so 0-65535 is refused without filling the
        // containers.
        if (int(*last) - int(*first) + 1 + int(numbers.size()) > kMaxLineDevices) {
            *error = QStringLiteral("one line serves at most %1 instruments").arg(kMaxLineDevices);
            return std::nullopt;
        }
        // The counter is an int because a quint16 would wrap from 65535 to 0 and run on past a
        // range ending there.
        for (int number = *first; number <= *last; ++number) {
            if (!seen.insert(quint16(number)).second) {
                *error = QStringLiteral("instrument %1 is listed twice").arg(number);
                return std::nullopt;
            }
            numbers.push_back(quint16(number));
        }
    }
    return numbers;
}

} // namespace tamers2::sim
