// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/FileFailure.h"

#include <optional>

namespace tamers2 {

// The measurement table as the program saves it as text, read back for the
// history: the measurements page's "Сохранить в файл" and the history's .txt
// export. Windows-1251, cells separated by TAB, every line ending in CR LF;
// the first line the titles ("№ ст", then titles the measurement table can
// show in each column), then one line per record: its row number (1, 2, …)
// and its cells, as many as the titles or fewer (the history fills columns
// by position when records were read by other field codes).
//
// A text holds cells, not the instrument's bytes, and a measured value shows
// two decimals only, so the records it gives are text records
// (RecordSource::Text, see ArchiveRecords.h): what the cells show and no
// more. Their field codes come from the titles and the cells: "№ гр." in
// column 1 is B, "Дата" D, "Время" T; a column showing decimals, a
// scientific number or "?" is F; a column of whole numbers is W, or F when
// its title asks for whole numbers (TitleAsksForWholeNumbers); a column with
// every cell empty had a code the table does not know, kept as '?'. B, W, D
// and T keep the bytes the instrument holds (a BCD nibble above 9 shows as
// two digits: of the bytes that show alike, the one with the smaller high
// nibble). An F cell keeps the value shown ("?" as NaN). An empty date or
// time cell (the table shows none where the month or hour fails the
// archive's checks) keeps erased bytes (0xFF): the record is kept without a
// time, never given one; a date or time cell the table could not have shown
// refuses the file at its line, as a number cell does. A line that
// shows an erased slot (every byte 0xFF) is no record, as a read of the
// instrument leaves such slots out.
//
// A table of several instruments (the history's export of more than one)
// has two more columns after the row number, titled "Прибор" and "№
// прибора": each record's instrument name and number. A table of one
// instrument has none, byte for byte as the measurement table saves it.
struct MeasurementText
{
    QStringList titles;             // columns 1..N as the file has them
    QByteArray fieldCodes;          // of columns 1..N
    QVector<ArchiveRecord> records; // in the file's order: oldest first
    QVector<quint16> numbers;       // each record's instrument number; empty for a table of one instrument
};

// The shapes of the table the program saves: the measurement table's text
// (above), and the history's CSV files, the page's spreadsheet CSV (UTF-8
// with BOM, ';' or ',' between quoted-where-needed fields, the instrument's
// name first and, for several instruments, its number) and the tool's
// (every record's instrument name and number; see HistoryFormat).
enum class MeasurementTextForm { Table, Csv };

// What reading a text gave: the table, or the failure (nothing else).
struct MeasurementTextRead
{
    std::optional<MeasurementText> table;
    FileFailure failure;
};

// The largest text taken: about 300 000 records of the history's export.
constexpr qint64 kMeasurementTextLimit = 16 * 1024 * 1024;

// The table the bytes of a file hold. Anything else fails as
// NotWrittenByProgram with FileContent::MeasurementTable and the first line
// that is not what the program writes (line 1 for a file whose first line is
// not the measurement table's titles: a CSV, another encoding, binary
// bytes; for a CSV, a line is a record's first line, and one of several
// instruments without their numbers is refused at the first record that
// names another); a file longer than kMeasurementTextLimit fails as TooLong. Reads
// nothing outside `bytes`.
MeasurementTextRead ReadMeasurementText(const QByteArray &bytes, const QString &fileName,
                                        MeasurementTextForm form = MeasurementTextForm::Table);

// The same for a file, read through ReadFileStart: a file that cannot be
// read fails as that read failed.
MeasurementTextRead LoadMeasurementText(const QString &fileName, MeasurementTextForm form = MeasurementTextForm::Table);

// A record's cells as the measurement table shows them with '.' decimals,
// titled by its own field codes: two records of one instrument with the same
// cells are the same measurement, whichever way they reached the history.
QStringList RecordCells(const ArchiveRecord &record);

} // namespace tamers2
