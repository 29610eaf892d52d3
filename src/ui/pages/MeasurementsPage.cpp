// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/MeasurementsPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableWidget>

#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"
#include "model/ReceiptPreview.h"

#include "ui/ArchiveChartView.h"
#include "ui/MeasurementTable.h"
#include "ui/StatusLine.h"
#include "ui/TableStringGrid.h"

namespace tamers2 {

// Fills a grid from the archive in the memory image and takes the rest from those cells: the
// newest values handed on, the chart and the saved text. A finished read leaves its instrument and
// port in transferDone(), and the next show() uses them up as the chart's subject, so
// transferDone() has to run before the show() it describes.
MeasurementsPage::MeasurementsPage(const PageContext &context, NewestValues newestValues)
    : m_tab(context.form->findChild<QWidget *>(QStringLiteral("TabLastMeas")))
    , m_grid(m_tab->findChild<QTableWidget *>(QStringLiteral("GridLastMeas")))
    , m_chart(m_tab->findChild<ArchiveChartView *>(QStringLiteral("ChartLastMeas")))
    , m_cells(std::make_unique<TableStringGrid>(m_grid))
    , m_table(std::make_unique<MeasurementTable>(m_grid, *m_cells))
    , m_newestValues(std::move(newestValues))
{
    StatusLine *status = context.status;
    // The lambda copies the status pointer, because the context reference may be gone when the
    // chart reports.
    m_chart->follow(*m_cells, m_grid, context.dialogs, [status](const QString &text) { status->say(text); });
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The viewport is watched, not the grid: its width also changes when a scroll bar comes or
    // goes.
    m_grid->viewport()->installEventFilter(this);
}

MeasurementsPage::~MeasurementsPage() = default;

void MeasurementsPage::show(const MemoryImage &image)
{
    // The cells come first, since the values and the chart below are read from them.
    ShowMeasurements(*m_cells, image, kArchiveAddress);
    m_table->fitColumns();
    m_newestValues(ReceiptValuesFromArchive(*m_cells));
    m_chart->setSubject(m_nextSubject);
    // Used once: a later show() with no read before it gets an empty subject.
    m_nextSubject.clear();
    m_chart->refresh();
}

QString MeasurementsPage::transferDone(const TransferKind &kind, const MemoryImage &, const AddressRange &,
                                       quint16 number, const QString &port)
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the port name is
    // not taken for a place marker.
    if (!kind.isWrite())
        m_nextSubject = Text(TextId::DeviceAndPort).arg(QString::number(number), port);
    return {};
}

void MeasurementsPage::showSnapshot(const MemoryImage &image, int length)
{
    if (SnapshotHoldsArchive(image, length))
        show(image);
}

bool MeasurementsPage::saveText(const QString &fileName, FileFailure *failure)
{
    return SaveGridToText(*m_cells, fileName, failure);
}

bool MeasurementsPage::holdsNoRecords() const { return GridHasNoRecords(*m_cells); }

void MeasurementsPage::applyTexts() { SetArchiveGridTitle(*m_cells); }

void MeasurementsPage::fitColumns() { m_table->fitColumns(); }

bool MeasurementsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_grid->viewport())
        fitColumns();
    // The resize is only observed; the viewport still handles it.
    return QObject::eventFilter(watched, event);
}

} // namespace tamers2
