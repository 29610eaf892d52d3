// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/HistoryExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "texts/CodePages.h"
#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveFields.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Writes history rows as JSON, two kinds of CSV and a TAB-separated text, and single records as
// cells or a list line. HistoryExportBytes picks the writer by format, and every writer gets its
// field texts from cellsOf, which walks a record's bytes by its field codes. Titles are taken from
// the first row and matched to cells by position, so a title and a cell belong together only
// through their index. Both CSVs pass through csvLine for quoting; the TAB-separated forms are
// joined without quotes.
const QString kIsoMinutes = QStringLiteral("yyyy-MM-ddTHH:mm");
const QString kIsoSeconds = QStringLiteral("yyyy-MM-ddTHH:mm:ssZ");

// The first row speaks for the whole table; without rows there is no first record to ask, hence
// the empty list.
QStringList titlesOf(const QVector<HistoryRow> &rows)
{
    return rows.isEmpty() ? QStringList() : ArchiveTitles(rows.constFirst().record.fieldCodes);
}

int widestRecord(const QVector<HistoryRow> &rows)
{
    int widest = 0;
    for (const HistoryRow &row : rows)
        widest = std::max(widest, int(row.record.fieldCodes.size()));
    return widest;
}

// Cells of one record, decimals by the locale; `iso` gives ISO 8601 dates and
// times, which every spreadsheet reads as dates whatever its regional settings.
QStringList cellsOf(const HistoryRow &row, const QStringList &titles, const QLocale &locale, bool iso)
{
    QStringList cells;
    // The offset of the current field: the sum of the sizes of the fields before it, which depend
    // on the record's source as well as on the code.
    int position = 0;
    const QByteArray &bytes = row.record.bytes;
    const RecordSource source = SourceOf(row.record);
    for (int field = 0; field < row.record.fieldCodes.size(); ++field) {
        const quint8 code = quint8(row.record.fieldCodes.at(field));
        const int size = ArchiveFieldSize(code, source);
        QString cell;
        // A record with fewer bytes than its codes call for gets empty cells rather than fewer
        // cells. With fields of 2, 4 and 4 bytes and 8 bytes present, the third would end at 10
        // and stays empty.
        if (position + size <= bytes.size()) {
            const auto *at = reinterpret_cast<const quint8 *>(bytes.constData()) + position;
            // A record may have more fields than the first row has titles; those beyond are not
            // asked for whole numbers.
            const bool whole = field < titles.size() && TitleAsksForWholeNumbers(titles.at(field));
            cell = ArchiveFieldText(code, at, whole, locale, source);
            if (iso && !cell.isEmpty() && (code == kArchiveDateCode || code == kArchiveTimeCode)) {
                // Decodes this field alone, as a record of one code and its own bytes, so the
                // result is the first field.
                const auto fields = DecodeRecord(ArchiveRecord{QByteArray(1, char(code)), bytes.mid(position, size)});
                const RecordField &decoded = fields.constFirst();
                if (decoded.moment)
                    cell = decoded.moment->date().toString(Qt::ISODate);
                else if (decoded.number)
                    cell = QTime(0, 0).addSecs(int(*decoded.number)).toString(QStringLiteral("HH:mm"));
                else
                    cell.clear(); // a date the calendar does not have
            }
        }
        cells << cell;
        // Moves on even when the field did not fit, so the fields after it are not read from the
        // wrong offset.
        position += size;
    }
    return cells;
}

// A cell a spreadsheet would take for a formula (or, after a TAB or CR, for
// one once trimmed) unless it is a plain number such as "-3.5" or "-3,5".
bool readsAsFormula(const QString &text)
{
    // The whole text has to be a number: "+5" passes, while "-3+4" does not and is taken for a
    // formula.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+([.,][0-9]+)?$"));
    static const QString triggers = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && triggers.contains(text.front()) && !number.match(text).hasMatch();
}

QString csvField(const QString &cell, QChar separator)
{
    // The leading apostrophe makes a spreadsheet show the text as it is.
    const QString text = readsAsFormula(cell) ? QLatin1Char('\'') + cell : cell;
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    // The apostrophe is already in the text, so it ends up inside the quotes. With ';' as
    // separator, =A1;"x" becomes "'=A1;""x""".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &cells, QChar separator)
{
    QStringList fields;
    for (const QString &cell : cells)
        fields << csvField(cell, separator);
    return fields.join(separator) + QStringLiteral("\r\n");
}

// Adds empty titles up to the longest record, so the heading has a column for each cell: a first
// record of 5 fields and another of 7 give two empty titles.
QStringList paddedTitles(const QVector<HistoryRow> &rows)
{
    QStringList titles = titlesOf(rows);
    while (titles.size() < widestRecord(rows))
        titles << QString();
    return titles;
}

// Rows of more than one instrument carry each row's instrument (its name
// and number) after the row number or the name; rows of one are written as
// the measurement table writes them.
bool severalInstruments(const QVector<HistoryRow> &rows)
{
    // With no rows the lambda is not called, so constFirst is not reached on an empty list.
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&rows](const HistoryRow &row) { return row.instrumentId != rows.constFirst().instrumentId; });
}

// The text table has no quoting, so a TAB in a name would shift the columns and a line break would
// split the row. Each such character becomes one space.
QString oneLineName(const HistoryRow &row)
{
    QString name = row.instrumentName;
    name.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return name.replace(QLatin1Char('\r'), QLatin1Char(' '));
}

QByteArray machineCsv(const QVector<HistoryRow> &rows)
{
    const QChar comma(QLatin1Char(','));
    const QStringList titles = titlesOf(rows);
    QString text = csvLine(QStringList{QStringLiteral("instrument"), QStringLiteral("number"),
                                       QStringLiteral("measured_at"), QStringLiteral("first_read")}
                               + paddedTitles(rows),
                           comma);
    for (const HistoryRow &row : rows) {
        // The C locale and ISO dates keep the output the same under any regional settings. The
        // measuring time is written without a zone, the first reading converted to UTC and marked
        // with Z.
        text += csvLine(QStringList{row.instrumentName, QString::number(row.instrumentNumber),
                                    row.measuredAt ? row.measuredAt->toString(kIsoMinutes) : QString(),
                                    row.firstRead.toUTC().toString(kIsoSeconds)}
                            + cellsOf(row, titles, QLocale::c(), true),
                        comma);
    }
    return text.toUtf8();
}

QByteArray spreadsheetCsv(const QVector<HistoryRow> &rows, const QLocale &locale)
{
    // Where the decimal separator is a comma, spreadsheets of that locale
    // separate fields by a semicolon.
    const QChar separator = locale.decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
    const QStringList titles = titlesOf(rows);
    // Decided once for all rows, so that the heading and each line have the same number of
    // columns.
    const bool numbered = severalInstruments(rows);
    QStringList head{SourceText(TextId::HistoryInstrumentTitle)};
    if (numbered)
        head << SourceText(TextId::HistoryNumberTitle);
    QString text = csvLine(head + paddedTitles(rows), separator);
    for (const HistoryRow &row : rows) {
        QStringList cells{row.instrumentName};
        if (numbered)
            cells << QString::number(row.instrumentNumber);
        text += csvLine(cells + cellsOf(row, titles, locale, true), separator);
    }
    // The byte order mark tells a spreadsheet that the text is UTF-8; it is put in front as raw
    // bytes, after the text is encoded.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray tableText(const QVector<HistoryRow> &rows, const QLocale &locale)
{
    // The measurement table's export: row numbers, then the fields.
    const QStringList titles = titlesOf(rows);
    const bool several = severalInstruments(rows);
    QStringList head{SourceText(TextId::RowNumberTitle)};
    if (several)
        head << SourceText(TextId::HistoryInstrumentTitle) << SourceText(TextId::HistoryNumberTitle);
    QString text = (head + paddedTitles(rows)).join(QLatin1Char('\t'));
    text += QStringLiteral("\r\n");
    int number = 0;
    for (const HistoryRow &row : rows) {
        // Counts before it writes, so the first row is number 1.
        QStringList cells{QString::number(++number)};
        if (several)
            cells << oneLineName(row) << QString::number(row.instrumentNumber);
        text += (cells + cellsOf(row, titles, locale, false)).join(QLatin1Char('\t'));
        text += QStringLiteral("\r\n");
    }
    return ToAnsi(text);
}

QByteArray json(const QVector<HistoryRow> &rows)
{
    const QStringList titles = titlesOf(rows);
    QJsonArray records;
    for (const HistoryRow &row : rows) {
        QJsonObject record;
        record[QStringLiteral("instrument")] = row.instrumentName;
        record[QStringLiteral("number")] = row.instrumentNumber;
        // The key is present even without a time, with null as its value.
        record[QStringLiteral("measured_at")] =
            row.measuredAt ? QJsonValue(row.measuredAt->toString(kIsoMinutes)) : QJsonValue();
        record[QStringLiteral("first_read")] = row.firstRead.toUTC().toString(kIsoSeconds);
        // The raw codes and bytes go out as hex beside the decoded fields, so what the decoding
        // can't express is still in the file.
        record[QStringLiteral("field_codes")] = QString::fromLatin1(row.record.fieldCodes.toHex());
        record[QStringLiteral("bytes")] = QString::fromLatin1(row.record.bytes.toHex());
        // Its F bytes are then the value shown as a double, not the instrument's.
        record[QStringLiteral("from_text")] = SourceOf(row.record) == RecordSource::Text;
        // Cells and decoded fields are read by the same index below. cellsOf gives one cell for
        // each field code, even for missing bytes, so DecodeRecord must not give more fields than
        // there are codes.
        const QStringList cells = cellsOf(row, titles, QLocale::c(), true);
        const QVector<RecordField> decoded = DecodeRecord(row.record);
        QJsonArray fields;
        for (int field = 0; field < decoded.size(); ++field) {
            const RecordField &one = decoded.at(field);
            QJsonObject value;
            value[QStringLiteral("code")] = QString::fromLatin1(QByteArray(1, one.code).toHex());
            value[QStringLiteral("title")] = field < titles.size() ? titles.at(field) : QString();
            value[QStringLiteral("bytes")] = QString::fromLatin1(one.bytes.toHex());
            value[QStringLiteral("text")] = cells.at(field);
            if (one.moment)
                value[QStringLiteral("value")] = one.moment->date().toString(Qt::ISODate);
            else if (quint8(one.code) == kArchiveTimeCode && one.number)
                value[QStringLiteral("value")] =
                    QTime(0, 0).addSecs(int(*one.number)).toString(QStringLiteral("HH:mm"));
            else if (one.number)
                value[QStringLiteral("value")] = *one.number;
            else
                value[QStringLiteral("value")] = QJsonValue();
            fields.append(value);
        }
        record[QStringLiteral("fields")] = fields;
        records.append(record);
    }
    return QJsonDocument(records).toJson(QJsonDocument::Indented);
}

} // namespace

QString CsvLine(const QStringList &cells, QChar separator) { return csvLine(cells, separator); }

QByteArray HistoryExportBytes(const QVector<HistoryRow> &rows, HistoryFormat format, const QLocale &locale)
{
    switch (format) {
    case HistoryFormat::Json:
        return json(rows);
    case HistoryFormat::MachineCsv:
        return machineCsv(rows);
    case HistoryFormat::Text:
        return tableText(rows, locale);
    case HistoryFormat::SpreadsheetCsv:
        return spreadsheetCsv(rows, locale);
    }
    // Reached only by a value outside the enumerators; the result is then empty.
    return {};
}

QStringList HistoryCells(const HistoryRow &row, const QLocale &locale)
{
    return cellsOf(row, ArchiveTitles(row.record.fieldCodes), locale, false);
}

// The titles only decide which numbers are shown whole and are not returned, so they must be in
// the order of this record's field codes.
QStringList HistoryCells(const HistoryRow &row, const QStringList &titles, const QLocale &locale)
{
    return cellsOf(row, titles, locale, false);
}

QString HistoryListLine(const HistoryRow &row)
{
    // Escaping the name comes before the join, as a TAB in it would read as the start of the next
    // column.
    QStringList line{EscapeControls(row.instrumentName), QString::number(row.instrumentNumber),
                     row.measuredAt ? row.measuredAt->toString(kIsoMinutes) : QString()};
    line += cellsOf(row, ArchiveTitles(row.record.fieldCodes), QLocale::c(), false);
    return line.join(QLatin1Char('\t'));
}

} // namespace tamers2
