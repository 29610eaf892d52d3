// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ImageJson.h"

#include <QJsonArray>

#include "model/Archive.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"

namespace tamers2::cli {

namespace {

// Turns a memory image into JSON by letting the page-filling functions write into fresh local
// pages and reading the cells back, so the output holds what those pages hold. ImageToJson joins
// the parts; they share nothing but the image, which is only read, so their order does not matter.
QJsonObject receiptJson(const MemoryImage &image)
{
    ReceiptPage page;
    ShowReceipt(image, page);
    QJsonArray rows;
    // Grid rows count from 1, so array element 0 is row 1; empty rows are written too, which keeps
    // positions fixed.
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row)
        rows.append(QJsonObject{{QStringLiteral("text"), page.grid.cell(ReceiptCodec::kTextColumn, row)},
                                {QStringLiteral("param"), page.grid.cell(ReceiptCodec::kParamColumn, row)}});
    return QJsonObject{
        {QStringLiteral("blank_start"), page.counts.blankLinesStart},
        {QStringLiteral("blank_end"), page.counts.blankLinesEnd},
        {QStringLiteral("copies"), page.counts.copies},
        {QStringLiteral("rows"), rows},
    };
}

QJsonArray indicatorsJson(const MemoryImage &image)
{
    IndicatorLists lists = NewIndicatorLists();
    ShowIndicators(image, lists);
    QJsonArray positions;
    // A list with nothing selected still takes its place: indexes 2, -1, 0, 1 give [2, null, 0,
    // 1].
    for (const PlainChoiceList &list : lists)
        positions.append(list.currentIndex() < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(list.currentIndex()));
    return positions;
}

QJsonArray rowJson(const StringGrid &grid, int row)
{
    QJsonArray cells;
    for (int col = 0; col < grid.colCount(); ++col)
        cells.append(grid.cell(col, row));
    return cells;
}

QJsonValue archiveJson(const MemoryImage &image)
{
    TableGrid grid = NewArchiveGrid();
    // Null tells an archive that could not be shown from one with no rows.
    if (!ShowMeasurements(grid, image, kArchiveAddress))
        return QJsonValue(QJsonValue::Null);
    QJsonArray rows;
    // Row 0 holds the titles, written separately below.
    for (int row = 1; row < grid.rowCount(); ++row)
        rows.append(rowJson(grid, row));
    return QJsonObject{{QStringLiteral("titles"), rowJson(grid, 0)}, {QStringLiteral("rows"), rows}};
}

} // namespace

QJsonObject ImageToJson(const MemoryImage &image)
{
    return QJsonObject{
        {QStringLiteral("version_text"), VersionText(image)},
        {QStringLiteral("receipt"), receiptJson(image)},
        {QStringLiteral("indicators"), indicatorsJson(image)},
        {QStringLiteral("archive"), archiveJson(image)},
    };
}

} // namespace tamers2::cli
