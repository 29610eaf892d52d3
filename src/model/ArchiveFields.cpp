// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ArchiveFields.h"

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/DeviceReal.h"
#include "model/MeasuredValue.h"

#include <cmath>
#include <cstring>

namespace tamers2 {

namespace {

// A packed-BCD byte as its two nibbles in decimal: 0x05 -> "05", 0x1A -> "110".
QString bcdText(quint8 byte) { return QString::number(byte >> 4) + QString::number(byte & 0x0F); }

// Each nibble is tested as well as the total, because a byte like 0x1A would otherwise pass as 1 *
// 10 + 10 = 20. An erased 0xFF fails on its nibbles alone.
bool isBcdInRange(quint8 byte, int low, int high)
{
    const int tens = byte >> 4;
    const int units = byte & 0x0F;
    const int value = tens * 10 + units;
    return tens <= 9 && units <= 9 && value >= low && value <= high;
}

// Nearest whole number, halves to the even neighbour.
double roundHalfToEven(double value)
{
    // Taking the floor first makes negative values work too: -2.5 gives below = -3 and rest = 0.5,
    // and since -3 is odd the result is -2. Likewise 2.5 stays 2 and 3.5 becomes 4.
    const double below = std::floor(value);
    const double rest = value - below; // exact for every double
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

QString wholeNumberText(double value)
{
    constexpr double kInt64Limit = 9223372036854775808.0; // 2^63
    const double rounded = roundHalfToEven(value);
    // The condition is negated so that NaN, which fails every comparison, also ends as "?". The
    // upper bound is exclusive because 2^63 itself does not fit a qint64, and casting a value
    // outside the range is undefined.
    if (!(rounded >= -kInt64Limit && rounded < kInt64Limit))
        return QStringLiteral("?");
    return QString::number(static_cast<qint64>(rounded));
}

QString shownValueText(double value, bool wholeNumbers, const QLocale &locale)
{
    return wholeNumbers ? wholeNumberText(value) : FormatMeasuredValue(value, locale);
}

QString realText(const quint8 *bytes, bool wholeNumbers, const QLocale &locale)
{
    // Least significant byte first. Each byte is widened to quint32 before its shift; as a plain
    // int, a top byte of 0x80 or more would be shifted into the sign bit.
    const quint32 word = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    double value = 0.0;
    try {
        // A word that does not convert costs only its own cell: the exception ends here as "?".
        value = DeviceFloatToReal(word);
    } catch (const ConversionError &) {
        return QStringLiteral("?");
    }
    return shownValueText(value, wholeNumbers, locale);
}

constexpr int kShownValueSize = 8;

} // namespace

int ArchiveFieldSize(quint8 code, RecordSource source)
{
    // F is the one code whose width depends on the source, so it is settled before the switch,
    // which gives the instrument's sizes.
    if (code == kArchiveRealCode && source == RecordSource::Text)
        return kShownValueSize;
    switch (code) {
    case kArchiveByteCode:
        return 1;
    case kArchiveWordCode:
        return 2;
    case kArchiveRealCode:
        return 4;
    case kArchiveDateCode:
        return 3;
    case kArchiveTimeCode:
        return 2;
    default:
        return 0;
    }
}

QByteArray ShownValueBytes(double value)
{
    quint64 word = 0;
    // Copying the bits and then shifting them out fixes the byte order whatever the host's own is:
    // 1.0, which is 0x3FF0000000000000, is stored as six zero bytes, then F0, then 3F.
    std::memcpy(&word, &value, sizeof word);
    QByteArray bytes(kShownValueSize, '\0');
    for (int k = 0; k < kShownValueSize; ++k)
        bytes[k] = char(word >> (8 * k));
    return bytes;
}

// The exact inverse of ShownValueBytes; the caller must have eight bytes at hand.
double ShownValueOf(const quint8 *bytes)
{
    quint64 word = 0;
    for (int k = 0; k < kShownValueSize; ++k)
        word |= quint64(bytes[k]) << (8 * k);
    double value = 0;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

int ArchiveRecordSize(const QByteArray &fieldCodes)
{
    int size = 0;
    // The sum wraps at 256: codes B, D, T, F give 1 + 3 + 2 + 4 = 10, but 64 F fields give 0, so
    // callers must be ready for a record size of 0.
    for (const char code : fieldCodes)
        size = (size + ArchiveFieldSize(quint8(code))) % 256;
    return size;
}

// Only the month byte is tested here; dateOf adds the checks on day and year.
bool ArchiveDateValid(const quint8 *bytes) { return isBcdInRange(bytes[1], 1, 12); }

bool ArchiveTimeValid(const quint8 *bytes) { return isBcdInRange(bytes[1], 0, 23); }

bool TitleAsksForWholeNumbers(const QString &title)
{
    // A title of exactly two characters does not count either: "PA" gives false, "PA1" gives true.
    if (title.size() <= 2)
        return false;
    const char16_t second = title.at(1).unicode();
    return second == u'A' || second == u'C' || second == u'N' || second == u'T';
}

QString ArchiveFieldText(quint8 code, const quint8 *bytes, bool wholeNumbers, const QLocale &locale,
                         RecordSource source)
{
    // Must come before the switch, whose F case would take the first four of the eight bytes for
    // an instrument real.
    if (code == kArchiveRealCode && source == RecordSource::Text)
        return shownValueText(ShownValueOf(bytes), wholeNumbers, locale);
    switch (code) {
    case kArchiveByteCode:
        return QString::number(bytes[0]);
    case kArchiveWordCode:
        return QString::number(bytes[0] | bytes[1] << 8);
    case kArchiveRealCode:
        return realText(bytes, wholeNumbers, locale);
    case kArchiveDateCode:
        // Erased or corrupt records carry no valid month: show no date.
        if (!ArchiveDateValid(bytes))
            return QString();
        return bcdText(bytes[0]) + QLatin1Char('/') + bcdText(bytes[1]) + QLatin1Char('/') + bcdText(bytes[2]);
    case kArchiveTimeCode:
        if (!ArchiveTimeValid(bytes))
            return QString();
        // The minutes are stored first, so the bytes are swapped for display: 0x07, 0x09 reads
        // "09:07".
        return bcdText(bytes[1]) + QLatin1Char(':') + bcdText(bytes[0]);
    default:
        return QString();
    }
}

QStringList ArchiveTitles(const QByteArray &fieldCodes)
{
    QStringList titles;
    const QStringList &columns = MeasurementColumns();
    // The default titles start at column 2, which takes entry 0 of the list; column 1 and columns
    // beyond the list start empty.
    for (int column = 1; column <= fieldCodes.size(); ++column)
        titles << (column >= 2 && column - 2 < columns.size() ? columns.at(column - 2) : QString());
    for (int field = 1; field <= fieldCodes.size(); ++field) {
        switch (quint8(fieldCodes.at(field - 1))) {
        case kArchiveByteCode:
            // Only a B in the first field is the group number; a later one keeps its default
            // title.
            if (field == 1)
                titles[0] = SourceText(TextId::GroupNumberTitle);
            break;
        case kArchiveDateCode:
            titles[field - 1] = SourceText(TextId::DateTitle);
            break;
        case kArchiveTimeCode:
            titles[field - 1] = SourceText(TextId::TimeTitle);
            break;
        default:
            break;
        }
    }
    return titles;
}

} // namespace tamers2
