// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Archive.h"

#include <QByteArray>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/ArchiveFields.h"
#include "model/ImageFiles.h"

#include <vector>

namespace tamers2 {

namespace {

// Turns the bytes of a measurement archive into a table of text, and such a table into
// tab-separated lines for saving. ShowMeasurements checks the descriptor, sizes the grid, has
// writeTitles fill row 0 and then decodes the records. Titles must come before records, because a
// field's number format is chosen from the title already in the grid. Saving works from the grid's
// text alone.
void writeTitles(StringGrid &grid, const MemoryImage &image, int address, int fieldCount)
{
    // Measured titles go in first, from column 2 on, so that the field codes below can overwrite
    // them. A byte field other than the first keeps the title it got here.
    const QStringList &columns = MeasurementColumns();
    for (int column = 0; column < columns.size(); ++column)
        grid.setCell(column + 2, 0, columns.at(column));
    for (int field = 1; field <= fieldCount; ++field) {
        switch (image[address + field]) {
        case kArchiveByteCode:
            if (field == 1)
                grid.setCell(field, 0, SourceText(TextId::GroupNumberTitle));
            break;
        case kArchiveDateCode:
            grid.setCell(field, 0, SourceText(TextId::DateTitle));
            break;
        case kArchiveTimeCode:
            grid.setCell(field, 0, SourceText(TextId::TimeTitle));
            break;
        default:
            break;
        }
    }
}

} // namespace

bool ShowMeasurements(StringGrid &grid, const MemoryImage &image, int address)
{
    ClearGrid(grid);
    if (address < 0 || address >= kImageSize)
        return false;
    const int fieldCount = image[address];
    if (fieldCount == 0 || fieldCount == 255)
        return false;
    // Field codes, record count and last index must all lie inside the image.
    const int recordCountAddress = address + fieldCount + 1;
    if (recordCountAddress + 1 >= kImageSize)
        return false;
    // With the descriptor at 100 and 3 fields, the codes lie at 101 to 103, the record count at
    // 104, the last index at 105 and the first record at 106.
    const int recordCount = image[recordCountAddress];
    const int lastIndex = image[recordCountAddress + 1];
    const int recordsFirst = recordCountAddress + 2;

    grid.setColCount(fieldCount + 1);
    grid.setRowCount(recordCount + 1);
    for (int row = 1; row < grid.rowCount(); ++row)
        grid.setCell(0, row, QString::number(row));

    writeTitles(grid, image, address, fieldCount);

    int recordSize = 0;
    std::vector<bool> wholeNumbers(std::size_t(fieldCount) + 1, false);
    for (int field = 1; field <= fieldCount; ++field) {
        // The stride between records wraps like a byte: field sizes adding up to 260 give 4.
        recordSize = (recordSize + ArchiveFieldSize(image[address + field])) % 256;
        wholeNumbers[std::size_t(field)] = TitleAsksForWholeNumbers(grid.cell(field, 0));
    }

    int slot = lastIndex;
    for (int row = 1; row < grid.rowCount(); ++row) {
        // Stepping before the test makes the slot after the last index the first row. With 5
        // records and last index 2, the rows take slots 3, 4, 0, 1, 2; a last index of 4 or more
        // starts at slot 0.
        if (++slot >= recordCount)
            slot = 0;
        int position = recordsFirst + recordSize * slot;
        for (int field = 1; field < grid.colCount(); ++field) {
            const quint8 code = image[address + field];
            const int size = ArchiveFieldSize(code);
            // A field that would reach past the image shows nothing.
            const bool inside = position + size <= kImageSize;
            grid.setCell(field, row,
                         inside ? ArchiveFieldText(code, image.data() + position, wholeNumbers[std::size_t(field)])
                                : QString());
            position += size;
        }
    }

    return true;
}

QString GridRowsText(const StringGrid &grid, const QList<int> &rows, const QString &lineEnd)
{
    QString text;
    for (const int row : rows) {
        for (int col = 0; col < grid.colCount(); ++col) {
            if (col > 0)
                text += QLatin1Char('\t');
            text += grid.cell(col, row);
        }
        text += lineEnd;
    }
    return text;
}

bool GridHasNoRecords(const StringGrid &grid)
{
    // Column 0 is left out because ShowMeasurements numbers each row even when its record is
    // erased.
    for (int row = 1; row < grid.rowCount(); ++row) {
        for (int col = 1; col < grid.colCount(); ++col) {
            if (!grid.cell(col, row).isEmpty())
                return false;
        }
    }
    return true;
}

bool SaveGridToText(const StringGrid &grid, const QString &fileName, FileFailure *failure)
{
    QList<int> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows << row;
    return SaveBytesToFile(ToAnsi(GridRowsText(grid, rows, QStringLiteral("\r\n"))), fileName, failure);
}

} // namespace tamers2
