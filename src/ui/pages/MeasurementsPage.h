// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "ui/pages/WindowPage.h"

#include <functional>
#include <memory>

class QTableWidget;

namespace tamers2 {

class ArchiveChartView;
class MeasurementTable;
class TableStringGrid;
struct ReceiptValues;

// The measurements page: the archive as a table and as a chart. Every read
// and every opened snapshot hands the newest values on (the receipt preview
// prints them).
class MeasurementsPage : public QObject, public WindowPage
{
    Q_OBJECT

public:
    using NewestValues = std::function<void(const ReceiptValues &values)>;
    MeasurementsPage(const PageContext &context, NewestValues newestValues);
    ~MeasurementsPage() override;

    Page page() const override { return Page::LastMeas; }
    QWidget *tab() const override { return m_tab; }
    void show(const MemoryImage &image) override;
    // Only a snapshot that holds the whole archive is shown.
    void showSnapshot(const MemoryImage &image, int length) override;
    bool saveText(const QString &fileName, FileFailure *failure) override;
    bool holdsNoRecords() const override;
    void applyTexts() override;
    void fitColumns() override;
    // Whose archive the next show is, for the chart's caption.
    QString transferDone(const TransferKind &kind, const MemoryImage &image, const AddressRange &range, quint16 number,
                         const QString &port) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_tab;
    QTableWidget *m_grid;
    ArchiveChartView *m_chart;
    std::unique_ptr<TableStringGrid> m_cells;
    std::unique_ptr<MeasurementTable> m_table;
    NewestValues m_newestValues;
    // Set by a completed read; an opened file shows nobody's archive.
    QString m_nextSubject;
};

} // namespace tamers2
