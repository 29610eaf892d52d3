// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QObject>

#include "model/Receipt.h"
#include "model/ReceiptPreview.h"

#include "ui/pages/EditablePage.h"

#include <memory>

class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace tamers2 {

class ReceiptParamPicker;
class ReceiptPreviewView;
class ReceiptRowCommands;
class ReceiptRowShade;
class ReceiptTextDelegate;
class TableStringGrid;

// The receipt page: the template grid with its parameter picker, row shade
// and text delegate, the three counts, and the preview of the printed receipt.
class PrintPage : public QObject, public EditablePage
{
    Q_OBJECT

public:
    explicit PrintPage(const PageContext &context);
    ~PrintPage() override;

    Page page() const override { return Page::Print; }
    QWidget *tab() const override { return m_tab; }
    void show(const MemoryImage &image) override;
    bool store(MemoryImage &image, quint8 versionCode) override;
    // A receipt without an end mark is written or saved only after the
    // operator agreed.
    bool confirmStore(StoreFor action) override;
    void applyTexts() override;
    void fitColumns() override;
    void setTransferRunning(bool overThisPage) override;
    // The preview's paper width.
    void restoreSettings(const StoredSettings &settings) override;
    void storeSettings(StoredSettings &settings) const override;

    // The values the preview prints: the newest measurement.
    void setPreviewValues(const ReceiptValues &values);

protected:
    QStringList editState() const override;
    void showState(const QStringList &state) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // col and row are grid coordinates: row 0 holds the titles.
    void GridPrintSelectCell(int col, int row);
    void MoveToGridCell(int col, int row);
    // A line of the narrowest paper whole beside the row number and the
    // parameter: at its default size the window cuts no receipt text.
    void FitGridMinimum();
    int RowNumberWidth() const;
    // A key or click that would edit the current cell, which takes no edit:
    // the status line says why.
    void SayWhyNotEditable(int col, int row);

    QWidget *m_tab;
    QTableWidget *m_grid;
    QComboBox *m_cmbPrint;
    std::array<QSpinBox *, 3> m_spins;
    std::array<QLabel *, 3> m_labels;
    ReceiptPreviewView *m_preview;
    std::unique_ptr<TableStringGrid> m_cells;
    std::unique_ptr<ReceiptParamPicker> m_picker;
    ReceiptRowShade *m_rowShade;
    ReceiptTextDelegate *m_textDelegate;
    std::unique_ptr<ReceiptRowCommands> m_rowCommands;
    QAbstractItemView::EditTriggers m_editTriggers;
    bool m_transferRunning = false;
    ReceiptCodec m_codec;
};

} // namespace tamers2
