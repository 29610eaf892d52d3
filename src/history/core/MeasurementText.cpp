// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/MeasurementText.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/ImageFiles.h"

#include "history/core/HistoryExport.h"

#include <algorithm>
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
    if (title.isEmpty() || title == SourceText(TextId::DateTitle) || title == SourceText(TextId::TimeTitle))
        return true;
    if (column == 1)
        return title == SourceText(TextId::GroupNumberTitle);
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
    if (text.size() > 4) // two numbers of at most two digits
        return std::nullopt;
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
// an empty cell, as the table leaves one whose month or hour the archive's
// checks refuse. Anything else (another shape, a month or hour the table
// would not show) the program could not have written.
std::optional<QByteArray> dateTimeBytes(quint8 code, const QString &cell)
{
    const bool date = code == kArchiveDateCode;
    if (cell.isEmpty())
        return QByteArray(date ? 3 : 2, '\xFF');
    const QStringList parts = cell.split(date ? QLatin1Char('/') : QLatin1Char(':'));
    if (parts.size() != (date ? 3 : 2))
        return std::nullopt;
    QByteArray shown;
    for (const QString &part : parts) {
        const auto byte = bcdByte(part);
        if (!byte)
            return std::nullopt;
        shown += char(*byte);
    }
    if (!date) // the text shows hours first, the record keeps minutes first
        std::swap(shown[0], shown[1]);
    const auto *bytes = reinterpret_cast<const quint8 *>(shown.constData());
    if (!(date ? ArchiveDateValid(bytes) : ArchiveTimeValid(bytes)))
        return std::nullopt;
    return shown;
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
    if (column == 1 && title == SourceText(TextId::GroupNumberTitle))
        return char(kArchiveByteCode);
    if (title == SourceText(TextId::DateTitle))
        return char(kArchiveDateCode);
    if (title == SourceText(TextId::TimeTitle))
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

// A table of several instruments carries each record's instrument in
// columns 1 and 2: its name and its number.
bool carriesInstruments(const QStringList &titles)
{
    return titles.size() > 2 && titles.at(1) == SourceText(TextId::HistoryInstrumentTitle)
           && titles.at(2) == SourceText(TextId::HistoryNumberTitle);
}

int instrumentColumns(const QStringList &titles) { return carriesInstruments(titles) ? 2 : 0; }

bool isTitleRow(const QStringList &titles)
{
    const int skipped = instrumentColumns(titles);
    if (titles.size() - skipped < 2 || titles.constFirst() != SourceText(TextId::RowNumberTitle))
        return false;
    for (int column = 1 + skipped; column < titles.size(); ++column) {
        if (!isTableTitle(titles.at(column), column - skipped))
            return false;
    }
    return true;
}

MeasurementTextRead tooLong(const QString &fileName, qint64 length)
{
    MeasurementTextRead result;
    result.failure.kind = FileFailureKind::TooLong;
    result.failure.fileName = fileName;
    result.failure.length = length;
    result.failure.needed = kMeasurementTextLimit;
    return result;
}

// A file's lines split into cells, with the line of the file each begins on.
struct CellLines
{
    QVector<QStringList> cells;
    QVector<int> fileLines;
    std::optional<int> refusedLine; // set when the file is no such text
};

// Lines end in CR LF, the last one too; no other control byte but TAB,
// and no byte Windows-1251 leaves undefined. A first line that is no
// title row is what is wrong with the file, whatever follows.
CellLines tableLines(const QByteArray &bytes)
{
    CellLines lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= bytes.size(); ++at) {
        const int line = int(lines.cells.size()) + 1;
        if (line == 2 && !isTitleRow(lines.cells.constFirst()))
            return CellLines{{}, {}, 1};
        if (at == bytes.size()) {
            if (start < at || lines.cells.isEmpty()) // a torn last line, or nothing
                lines.refusedLine = line;
            return lines;
        }
        const auto byte = quint8(bytes.at(at));
        if (byte == '\r') {
            if (at + 1 >= bytes.size() || bytes.at(at + 1) != '\n')
                return CellLines{{}, {}, line};
            lines.cells << FromAnsi(bytes.mid(start, at - start)).split(QLatin1Char('\t'));
            lines.fileLines << line;
            start = ++at + 1;
        } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F || byte == 0x98) {
            return CellLines{{}, {}, line};
        }
    }
    return lines;
}

// The head of the tool's CSV (HistoryFormat::MachineCsv), before the titles.
const QStringList &machineHead()
{
    static const QStringList head{QStringLiteral("instrument"), QStringLiteral("number"), QStringLiteral("measured_at"),
                                  QStringLiteral("first_read")};
    return head;
}

// An ISO date cell ("2024-03-05", as the tool's CSV writes a valid date) in
// the table's form ("05/03/24"); any other text as it is.
QString tableDate(const QString &cell)
{
    static const QRegularExpression iso(QStringLiteral("^20([0-9]{2})-([0-9]{2})-([0-9]{2})$"));
    const QRegularExpressionMatch match = iso.match(cell);
    if (!match.hasMatch())
        return cell;
    return match.captured(3) + QLatin1Char('/') + match.captured(2) + QLatin1Char('/') + match.captured(1);
}

// The history's CSV files: the page's spreadsheet CSV
// (HistoryFormat::SpreadsheetCsv: UTF-8 after a BOM, fields separated by
// ';' or ',' as the first line shows, the instrument's name first, its
// number second when the file holds several instruments) and the tool's
// (HistoryFormat::MachineCsv: UTF-8, ',', the instrument's name, number,
// time of measurement and first read, ISO dates). Fields are quoted where
// they hold the separator, a quote or a line break, every record ends in CR
// LF. Given back as the table's text would hold it: row numbers in front,
// dates as the table shows them, and without the instrument's columns when
// there are no numbers, where every record must name the same instrument.
CellLines csvLines(const QByteArray &bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool spreadsheet = bytes.startsWith(bom);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(spreadsheet ? bytes.mid(bom.size()) : bytes);
    if (text.isEmpty() || utf8.hasError())
        return CellLines{{}, {}, 1};
    const QString head =
        spreadsheet ? SourceText(TextId::HistoryInstrumentTitle) : machineHead().join(QLatin1Char(','));
    if (!text.startsWith(head) || text.size() <= head.size())
        return CellLines{{}, {}, 1};
    const QChar separator = spreadsheet ? text.at(head.size()) : QLatin1Char(',');
    if (separator != QLatin1Char(';') && separator != QLatin1Char(',') && separator != QLatin1Char('\r'))
        return CellLines{{}, {}, 1};

    CellLines lines;
    QStringList record;
    QString field;
    bool quoted = false;    // inside a quoted field
    bool wasQuoted = false; // the field began with a quote
    int line = 1;
    int recordLine = 1;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('"')) {
                    field += c;
                    ++at;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == QLatin1Char('\r')) {
            if (at + 1 >= text.size() || text.at(at + 1) != QLatin1Char('\n'))
                return CellLines{{}, {}, line};
            ++at;
            record << field;
            lines.cells << record;
            lines.fileLines << recordLine;
            record.clear();
            field.clear();
            wasQuoted = false;
            recordLine = ++line;
        } else if (wasQuoted || (c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F) {
            return CellLines{{}, {}, line}; // text after a closing quote, or a control character
        } else {
            field += c;
        }
    }
    if (quoted || !field.isEmpty() || !record.isEmpty() || wasQuoted || lines.cells.isEmpty())
        return CellLines{{}, {}, recordLine}; // a torn last record

    // As the table's text: the instrument's name and number, row numbers in front, the table's dates.
    if (!spreadsheet) {
        for (QStringList &cells : lines.cells)
            cells.remove(2, std::min<qsizetype>(2, cells.size() - 2));
        lines.cells[0].replace(0, SourceText(TextId::HistoryInstrumentTitle));
        lines.cells[0].replace(1, SourceText(TextId::HistoryNumberTitle));
    }
    for (int k = 0; k < lines.cells.size(); ++k)
        lines.cells[k].prepend(k == 0 ? SourceText(TextId::RowNumberTitle) : QString::number(k));
    for (int column = 0; column < lines.cells.constFirst().size(); ++column) {
        if (lines.cells.constFirst().at(column) != SourceText(TextId::DateTitle))
            continue;
        for (int k = 1; k < lines.cells.size(); ++k) {
            if (column < lines.cells.at(k).size())
                lines.cells[k][column] = tableDate(lines.cells.at(k).at(column));
        }
    }
    if (!carriesInstruments(lines.cells.constFirst())) {
        for (int k = 1; k < lines.cells.size(); ++k) {
            if (lines.cells.at(k).value(1) != lines.cells.at(1).value(1))
                return CellLines{{}, {}, lines.fileLines.at(k)}; // another instrument, but no number
        }
        for (QStringList &cells : lines.cells)
            cells.removeAt(1);
    }
    if (!isTitleRow(lines.cells.constFirst()))
        return CellLines{{}, {}, 1};
    return lines;
}

MeasurementTextRead tableOf(CellLines lines, const QString &fileName)
{
    if (lines.refusedLine)
        return refused(fileName, *lines.refusedLine);
    MeasurementText table;
    const QStringList &titleRow = lines.cells.constFirst();
    const int skipped = instrumentColumns(titleRow);
    // Each record's instrument number; then the rest reads as a table of one.
    QVector<quint16> numbers;
    for (int row = 1; row < lines.cells.size(); ++row) {
        QStringList &cells = lines.cells[row];
        if (skipped == 0)
            continue;
        bool ok = false;
        const uint number = cells.value(2).toUInt(&ok);
        if (cells.size() <= 3 || !wholeNumber().match(cells.at(2)).hasMatch() || !ok || number > 0xFFFF)
            return refused(fileName, lines.fileLines.at(row));
        numbers << quint16(number);
        cells.remove(1, 2);
    }
    lines.cells[0].remove(1, skipped);
    const QStringList titles = lines.cells.constFirst();
    const int columns = int(titles.size()) - 1;
    table.titles = titles.mid(1);
    const QVector<QStringList> rows = lines.cells.mid(1);
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        if (cells.size() < 2 || cells.size() > columns + 1 || cells.constFirst() != QString::number(row + 1))
            return refused(fileName, lines.fileLines.at(row + 1));
    }
    for (int column = 1; column <= columns; ++column)
        table.fieldCodes += codeOf(titles.at(column), column, rows);

    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &cells = rows.at(row);
        ArchiveRecord record{table.fieldCodes.left(cells.size() - 1), QByteArray()};
        for (int column = 1; column < cells.size(); ++column) {
            const quint8 code = quint8(table.fieldCodes.at(column - 1));
            const auto field = cellBytes(code, cells.at(column), TitleAsksForWholeNumbers(titles.at(column)));
            if (!field)
                return refused(fileName, lines.fileLines.at(row + 1));
            record.bytes += *field;
        }
        const ArchiveRecord erased{record.fieldCodes, QByteArray(ArchiveRecordSize(record.fieldCodes), '\xFF')};
        if (RecordCells(record) == RecordCells(erased))
            continue;
        table.records << record;
        if (skipped > 0)
            table.numbers << numbers.at(row);
    }
    MeasurementTextRead result;
    result.table = std::move(table);
    return result;
}

} // namespace

MeasurementTextRead ReadMeasurementText(const QByteArray &bytes, const QString &fileName, MeasurementTextForm form)
{
    if (bytes.size() > kMeasurementTextLimit)
        return tooLong(fileName, bytes.size());
    switch (form) {
    case MeasurementTextForm::Table:
        return tableOf(tableLines(bytes), fileName);
    case MeasurementTextForm::Csv:
        return tableOf(csvLines(bytes), fileName);
    }
    return refused(fileName, 1);
}

MeasurementTextRead LoadMeasurementText(const QString &fileName, MeasurementTextForm form)
{
    QByteArray bytes;
    MeasurementTextRead result;
    if (!ReadFileStart(fileName, kMeasurementTextLimit + 1, bytes, &result.failure))
        return result;
    result = ReadMeasurementText(bytes, fileName, form);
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
