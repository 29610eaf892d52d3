// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QSet>
#include <QWidget>

#include "model/ReceiptPreview.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QTableWidget;

namespace tamers2 {

class ReceiptPaper;

// One printed receipt beside the receipt editor: a paper strip in a
// monospace font, "пример" while some value is made up, the copies line and
// the paper width (32, 42 or 48 characters, remembered by the receipt
// page's settings). The lines come from BuildReceiptPreview; this
// widget only draws them and marks, in the row-number cell of the grid,
// the rows whose printed line is wider than the paper.
class ReceiptPreviewView : public QWidget
{
    Q_OBJECT

public:
    explicit ReceiptPreviewView(QWidget *parent = nullptr);
    ~ReceiptPreviewView() override;

    // Follows every change of the receipt grid's cells (a text being typed
    // included) and of the three count boxes from now on. The boxes outlive
    // this widget; the grid may go first.
    void follow(QTableWidget *grid, QSpinBox *blankLinesStart, QSpinBox *blankLinesEnd, QSpinBox *copies);
    // The values printed for the parameters, e.g. from the newest record.
    void setValues(const ReceiptValues &values);

    int paperWidth() const { return m_width; }
    // A width other than 32, 42 or 48 is taken as 32.
    void setPaperWidth(int width);

    const ReceiptPreview &preview() const { return m_preview; }

signals:
    void paperWidthChanged(int width);

private:
    // The strip of a paper of `width` characters, with a grey edge either side.
    int stripWidth(int width) const;

    void refresh();
    void markWideRows();
    void watchEditor(QWidget *focused);

    ReceiptPaper *m_paper;
    QScrollArea *m_scroll;
    QComboBox *m_widthChoice;
    QLabel *m_exampleLabel;
    QLabel *m_copiesLabel;

    QPointer<QTableWidget> m_grid;
    std::unique_ptr<StringGrid> m_cells;
    QSpinBox *m_counts[3] = {};
    QPointer<QLineEdit> m_editor;
    int m_editorRow = -1;
    int m_editorCol = -1;

    ReceiptValues m_values;
    int m_width = kPaperWidths[0];
    ReceiptPreview m_preview;
    QSet<int> m_markedRows; // grid rows (1-based) that carry the too-wide mark
    bool m_marking = false;
};

} // namespace tamers2
