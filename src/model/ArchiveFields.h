// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace tamers2 {

// The fields of an archive record, by their one-letter codes: how many bytes
// each takes and how the measurement table shows it. The table, the history
// and its exports all decode through these.

constexpr quint8 kArchiveByteCode = 'B';
constexpr quint8 kArchiveWordCode = 'W';
constexpr quint8 kArchiveRealCode = 'F';
constexpr quint8 kArchiveDateCode = 'D';
constexpr quint8 kArchiveTimeCode = 'T';

// Where a record's bytes come from. A record read from the instrument holds
// the instrument's bytes. A record imported from the measurement table's
// text holds what the text shows: its B, W, D and T fields the bytes the
// instrument keeps (the text shows them exactly), each F field the value
// shown, as an 8-byte IEEE double, least significant byte first (NaN for
// "?"). That double is for the history's storage only, never an instrument
// real: nothing converts it back to one.
enum class RecordSource { Instrument, Text };

// Bytes a field takes in a record; 0 for an unrecognised code.
int ArchiveFieldSize(quint8 code, RecordSource source = RecordSource::Instrument);

// The 8 bytes a text record keeps for a value its F cell showed, and back.
QByteArray ShownValueBytes(double value);
double ShownValueOf(const quint8 *bytes);

// The record size of these field codes, kept in 8 bits as the instrument does.
int ArchiveRecordSize(const QByteArray &fieldCodes);

// A date field (day, month, year in packed BCD) whose month is 01..12, and a
// time field (minutes, hours) whose hour is 00..23. Erased records fail.
bool ArchiveDateValid(const quint8 *bytes);
bool ArchiveTimeValid(const quint8 *bytes);

// A column whose title has a Latin A, C, N or T as its second character
// (never a Cyrillic look-alike) shows whole numbers.
bool TitleAsksForWholeNumbers(const QString &title);

// The text of one field whose bytes are all at hand, as the measurement table
// shows it; empty when the field shows nothing (unrecognised code, invalid
// date or time). Measured values use the locale's decimal separator.
QString ArchiveFieldText(quint8 code, const quint8 *bytes, bool wholeNumbers, const QLocale &locale = QLocale(),
                         RecordSource source = RecordSource::Instrument);

// The titles of columns 1..N of a fresh measurement table for these field
// codes: the default column titles, then the group number, date and time
// titles where those fields stand. Empty where a column gets none.
QStringList ArchiveTitles(const QByteArray &fieldCodes);

} // namespace tamers2
