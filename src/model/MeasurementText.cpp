// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MeasurementText.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/HistoryExport.h"
#include "model/ImageFiles.h"

#include <cmath>
#include <limits>

namespace tamers2 {

namespace {

// A code the measurement table does not know: its column shows nothing.
constexpr char kUnknownCode = '?';

MeasurementTextRead refused(const QString &fileName, int line)
{
    MeasurementTextRead result;
    result.failure.kind = FileFailureKind::NotWrittenByProgram;
    result.failure.content = FileContent::MeasurementTable;
    result.failure.fileName = fileName;
    result.failure.line = line;
    return result;
}

// A title the measurement table can show in column k (1..): its own titles
// there, or one a former archive left (the table never clears titles).
bool isTableTitle(const QString &title, int column)
{
    if (title.isEmpty() || title == Text(TextId::DateTitle) || title == Text(TextId::TimeTitle))
        return true;
    if (column == 1)
        return title == Text(TextId::GroupNumberTitle);
    const QStringList &defaults = MeasurementColumns();
    return column - 2 < defaults.size() && title == defaults.at(column - 2);
}

const QRegularExpression &wholeNumber()
{
    static const QRegularExpression pattern(QStringLiteral("^(0|[1-9][0-9]*)$"));
    return pattern;
}

// A measured value as the table shows it, with either decimal separator.
std::optional<double> shownValue(QString cell, bool wholeNumbers)
{
    if (cell == QLatin1String("?"))
        return std::numeric_limits<double>::quiet_NaN();
    static const QRegularExpression fixed(QStringLiteral("^-?[0-9]+[.,][0-9]{2}$"));
    static const QRegularExpression scientific(QStringLiteral("^-?[0-9]([.,][0-9]{1,8})?E-?[0-9]{2,3}$"));
    static const QRegularExpression whole(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
    const bool shown =
        wholeNumbers ? whole.match(cell).hasMatch() : fixed.match(cell).hasMatch() || scientific.match(cell).hasMatch();
    if (!shown)
        return std::nullopt;
    cell.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(cell, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool looksMeasured(const QString &cell) { return cell == QLatin1String("?") || shownValue(cell, false).has_value(); }

// A packed-BCD byte from the two numbers it shows ("05" -> 0x05, "110" -> 0x1A).
std::optional<quint8> bcdByte(const QString &text)
{
    for (int split = 1; split <= 2 && split < text.size(); ++split) {
        bool highOk = false;
        bool lowOk = false;
        const int high = text.left(split).toInt(&highOk);
        const int low = text.mid(split).toInt(&lowOk);
        if (highOk && lowOk && high >= 0 && low >= 0 && high <= 15 && low <= 15
            && QString::number(high) == text.left(split) && QString::number(low) == text.mid(split))
            return quint8(high << 4 | low);
    }
    return std::nullopt;
}

// The bytes of a date ("05/03/24") or time ("09:07") cell; erased bytes for
// an empty cell or one whose month or hour the archive's checks refuse.
QByteArray dateTimeBytes(quint8 code, const QString &cell)
{
    const bool date = code == kArchiveDateCode;
    const QByteArray erased(date ? 3 : 2, '\xFF');
    const QStringList parts = cell.split(date ? QLatin1Char('/') : QLatin1Char(':'));
    if (parts.size() != (date ? 3 : 2))
        return erased;
    QByteArray shown;
    for (const QString &part : parts) {
        const auto byte = bcdByte(part);
        if (!byte)
            return erased;
        shown += char(*byte);
    }
    if (!date) // the text shows hours first, the record keeps minutes first
        std::swap(shown[0], shown[1]);
    const auto *bytes = reinterpret_cast<const quint8 *>(shown.constData());
    return (date ? ArchiveDateValid(bytes) : ArchiveTimeValid(bytes)) ? shown : erased;
}

// The bytes of one cell in a column of this code, or nothing when the
// program could not have written the cell there.
std::optional<QByteArray> cellBytes(quint8 code, const QString &cell, bool wholeNumbers)
{
    switch (code) {
    case kArchiveByteCode:
    case kArchiveWordCode: {
        const uint limit = code == kArchiveByteCode ? 0xFF : 0xFFFF;
        bool ok = false;
        const uint value = cell.toUInt(&ok);
        if (!wholeNumber().match(cell).hasMatch() || !ok || value > limit)
            return std::nullopt;
        QByteArray bytes(1, char(value & 0xFF));
        if (code == kArchiveWordCode)
            bytes += char(value >> 8);
        return bytes;
    }
    case kArchiveRealCode:
        if (const auto value = shownValue(cell, wholeNumbers))
            return ShownValueBytes(*value);
        return std::nullopt;
    case kArchiveDateCode:
    case kArchiveTimeCode:
        return dateTimeBytes(code, cell);
    default:
        if (!cell.isEmpty())
            return std::nullopt;
        return QByteArray();
    }
}

// The code of column k from its title and its cells.
char codeOf(const QString &title, int column, const QVector<QStringList> &rows)
{
    if (column == 1 && title == Text(TextId::GroupNumberTitle))
        return char(kArchiveByteCode);
    if (title == Text(TextId::DateTitle))
        return char(kArchiveDateCode);
    if (title == Text(TextId::TimeTitle))
        return char(kArchiveTimeCode);
    bool any = false;
    for (const QStringList &cells : rows) {
        if (column >= cells.size() || cells.at(column).isEmpty())
            continue;
        any = true;
        if (looksMeasured(cells.at(column)))
            return char(kArchiveRealCode);
    }
    if (!any)
        return kUnknownCode;
    return char(TitleAsksForWholeNumbers(title) ? kArchiveRealCode : kArchiveWordCode);
}

bool isTitleRow(const QStringList &titles)
{
    if (titles.size() < 2 || titles.constFirst() != Text(TextId::RowNumberTitle))
        return false;
    for (int column = 1; column < titles.size(); ++column) {
        if (!isTableTitle(titles.at(column), column))
            return false;
    }
    return true;
}

} // namespace

MeasurementTextRead ReadMeasurementText(const QByteArray &bytes, const QString &fileName)
{
    if (bytes.size() > kMeasurementTextLimit) {
        MeasurementTextRead result;
        result.failure.kind = FileFailureKind::TooLong;
        result.failure.fileName = fileName;
        result.failure.length = bytes.size();
        result.failure.needed = kMeasurementTextLimit;
        return result;
    }
    // Lines end in CR LF, the last one too; no other control byte but TAB,
    // and no byte Windows-1251 leaves undefined. A first line that is no
    // title row is what is wrong with the file, whatever follows.
    QVector<QStringList> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        const int line = int(lines.size()) + 1;
        if (line == 2 && !isTitleRow(lines.constFirst()))
            return refused(fileName, 1);
        if (at == bytes.size()) {
            if (start < at || lines.isEmpty()) // a torn last line, or nothing
                return refused(fileName, line);
            break;
        }
        const auto byte = quint8(bytes.at(at));
        if (byte == '\r') {
            if (at + 1 >= bytes.size() || bytes.at(at + 1) != '\n')
                return refused(fileName, line);
            lines << FromAnsi(bytes.mid(start, at - start)).split(QLatin1Char('\t'));
            start = ++at + 1;
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98) {
            return refused(fileName, line);
        }
    }

    MeasurementText table;
    const QStringList &titleRow = lines.constFirst();
    const int columns = int(titleRow.size()) - 1;
    table.titles = titleRow.mid(1);
    QVector<QStringList> rows = lines.mid(1);
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        if (cells.size() < 2 || cells.size() > columns + 1 || cells.constFirst() != QString::number(row + 1))
            return refused(fileName, row + 2);
    }
    for (int column = 1; column <= columns; ++column)
        table.fieldCodes += codeOf(titleRow.at(column), column, rows);

    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        ArchiveRecord record{table.fieldCodes.left(cells.size() - 1), QByteArray()};
        for (int column = 1; column < cells.size(); ++column) {
            const quint8 code = quint8(table.fieldCodes.at(column - 1));
            const auto field = cellBytes(code, cells.at(column), TitleAsksForWholeNumbers(titleRow.at(column)));
            if (!field)
                return refused(fileName, row + 2);
            record.bytes += *field;
        }
        const ArchiveRecord erased{record.fieldCodes, QByteArray(ArchiveRecordSize(record.fieldCodes), '\xFF')};
        if (RecordCells(record) != RecordCells(erased))
            table.records << record;
    }
    MeasurementTextRead result;
    result.table = std::move(table);
    return result;
}

MeasurementTextRead LoadMeasurementText(const QString &fileName)
{
    QByteArray bytes;
    MeasurementTextRead result;
    if (!ReadFileStart(fileName, kMeasurementTextLimit + 1, bytes, &result.failure))
        return result;
    result = ReadMeasurementText(bytes, fileName);
    if (result.failure.kind == FileFailureKind::TooLong)
        result.failure.length = QFileInfo(fileName).size();
    return result;
}

QStringList RecordCells(const ArchiveRecord &record)
{
    HistoryRow row;
    row.record = record;
    return HistoryCells(row, QLocale::c());
}

} // namespace tamers2
