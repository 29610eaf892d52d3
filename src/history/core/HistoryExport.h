// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include "history/core/HistoryRows.h"

namespace tamers2 {

// The measurement history as files and lines. The columns after the
// instrument are those of the measurement table, titled by the field codes
// of the first record; records read by other codes fill them by position.

enum class HistoryFormat {
    Json,           // an array of records: instrument, times, bytes (from_text: imported from a text) and
                    // every field's value
    MachineCsv,     // RFC 4180: comma, '.' decimals, ISO 8601 dates, UTF-8, CR LF
                    // (in both CSVs a text cell a spreadsheet would take for a formula, one
                    // beginning with = + - @ TAB or CR that is no number, gets a leading ')
    Text,           // the measurement table's .txt: TAB-separated, Windows-1251, CR LF; rows of several
                    // instruments with each one's name and number after the row number
    SpreadsheetCsv, // what a spreadsheet of the locale opens by a double click: UTF-8 with BOM,
                    // ';' where the decimal separator is ',', the locale's decimals, ISO 8601
                    // dates and times; the instrument's name first, for several instruments its
                    // number next
};

// The file contents of the rows in the format; `locale` decides the decimals
// of Text and SpreadsheetCsv and the separator of SpreadsheetCsv.
QByteArray HistoryExportBytes(const QVector<HistoryRow> &rows, HistoryFormat format, const QLocale &locale = QLocale());

// The cells of a record as the measurement table shows them, one a field.
QStringList HistoryCells(const HistoryRow &row, const QLocale &locale = QLocale());
// The same with the titles of the record's field codes (ArchiveTitles) at
// hand, for many records read by the same codes.
QStringList HistoryCells(const HistoryRow &row, const QStringList &titles, const QLocale &locale);

// One line of a CSV table with its CR LF: cells quoted where they hold the
// separator, a quote or a line break, and a cell a spreadsheet would take
// for a formula kept as text, as in the history's CSVs.
QString CsvLine(const QStringList &cells, QChar separator);

// One TAB-separated line of the tool's list: instrument name, number, the
// time of measurement in ISO 8601 (empty when the record has none), then the
// cells with '.' decimals. The name's control characters (TAB and line
// breaks too) are escaped as every message escapes them (EscapeControls).
QString HistoryListLine(const HistoryRow &row);

} // namespace tamers2
