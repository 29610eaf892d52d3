// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReceiptPreviewView.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "ui/TableStringGrid.h"

#include <algorithm>
#include <utility>

namespace tamers2 {

namespace {

// Draws the receipt as a strip of paper and keeps it in step with the grid being edited. Cell
// changes, the count boxes, new values, a new width and typing in an open cell editor all lead to
// refresh(), which reads the rows, has BuildReceiptPreview lay them out, hands the lines to the
// paper widget and then marks the rows that are too wide. refresh() does nothing until follow()
// has supplied a grid. Marking writes into the grid that is being listened to, so m_marking holds
// back the answer to those changes.
constexpr int kPaperMargin = 8;
constexpr int kCutMarkHeight = 10;

} // namespace

// The paper strip: the preview's lines on white, as wide as the paper's
// characters, with the cut marked under the last line.
class ReceiptPaper : public QWidget
{
public:
    explicit ReceiptPaper(QWidget *parent)
        : QWidget(parent)
    {
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setObjectName(QStringLiteral("ReceiptPaper"));
    }

    void setLines(const QStringList &lines, int columns)
    {
        m_lines = lines;
        m_columns = columns;
        updateGeometry();
        // The scroll area leaves the size of its widget alone, so the strip has to resize itself
        // when the number of lines or the width changes.
        resize(sizeHint());
        update();
    }

    QSize sizeHint() const override
    {
        // Three lines at a spacing of 15 pixels need 3 * 15 + 2 * 8 + 10 = 71 pixels of height,
        // the last 10 being the room for the cut mark.
        const QFontMetrics metrics(font());
        // A whole line measured at once: a character's advance need not be whole pixels.
        return {metrics.horizontalAdvance(QString(m_columns, QLatin1Char('0'))) + 2 * kPaperMargin,
                metrics.lineSpacing() * int(m_lines.size()) + 2 * kPaperMargin + kCutMarkHeight};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        // An outline drawn with a one-pixel pen reaches one pixel past its rectangle, hence the -1
        // at the right. In a widget 71 pixels high the paper's bottom is at 60 and the dashed cut
        // line at 65.
        const QRect paper = rect().adjusted(0, 0, -1, -kCutMarkHeight);
        painter.fillRect(paper, Qt::white);
        painter.setPen(QColor(0xb0, 0xb0, 0xb0));
        painter.drawRect(paper);
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter.drawLine(0, paper.bottom() + kCutMarkHeight / 2, width(), paper.bottom() + kCutMarkHeight / 2);
        painter.setPen(Qt::black);
        // drawText() takes the baseline, not the top of the line, so the first line starts one
        // ascent below the margin.
        int y = kPaperMargin + metrics.ascent();
        for (const QString &line : m_lines) {
            painter.drawText(kPaperMargin, y, line);
            y += metrics.lineSpacing();
        }
    }

private:
    QStringList m_lines;
    int m_columns = kPaperWidths[0];
};

ReceiptPreviewView::ReceiptPreviewView(QWidget *parent)
    : QWidget(parent)
    , m_values(ExampleReceiptValues())
{
    auto *title = new QLabel(Text(TextId::ReceiptPreviewTitle), this);
    m_exampleLabel = new QLabel(Text(TextId::ExampleValuesLabel), this);
    m_exampleLabel->setObjectName(QStringLiteral("lblPreviewExample"));
    m_exampleLabel->setStyleSheet(QStringLiteral("color: #a05000; font-style: italic"));
    m_widthChoice = new QComboBox(this);
    m_widthChoice->setObjectName(QStringLiteral("cmbPaperWidth"));
    // Matched to kPaperWidths by position: both need the same order and length. The width itself
    // is stored as item data, which setPaperWidth() searches and the handler below reads back.
    const TextId widthTexts[] = {TextId::PaperWidth32, TextId::PaperWidth42, TextId::PaperWidth48};
    for (std::size_t i = 0; i < kPaperWidths.size(); ++i)
        m_widthChoice->addItem(Text(widthTexts[i]), kPaperWidths[i]);

    m_paper = new ReceiptPaper(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_paper);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setBackgroundRole(QPalette::Mid);
    m_copiesLabel = new QLabel(this);
    m_copiesLabel->setObjectName(QStringLiteral("lblPreviewCopies"));

    // The grid takes the width the paper leaves.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addWidget(m_exampleLabel);
    head->addStretch();
    head->addWidget(m_widthChoice);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addLayout(head);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_copiesLabel);

    // Needs the combo box, the paper and the scroll area to exist already. The combo box is
    // connected through activated, which only a user's choice emits, so setCurrentIndex() inside
    // setPaperWidth() does not call back here.
    setPaperWidth(kPaperWidths[0]);
    connect(m_widthChoice, &QComboBox::activated, this,
            [this](int index) { setPaperWidth(m_widthChoice->itemData(index).toInt()); });
    // The grid creates its cell editors on demand, so they are found by watching where the
    // application's focus goes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { watchEditor(now); });
}

ReceiptPreviewView::~ReceiptPreviewView() = default;

void ReceiptPreviewView::follow(QTableWidget *grid, QSpinBox *blankLinesStart, QSpinBox *blankLinesEnd,
                                QSpinBox *copies)
{
    // refresh() tests only m_grid, so the cells and all three boxes must be set as well before the
    // first signal or the call at the end can reach it.
    m_grid = grid;
    m_cells = std::make_unique<TableStringGrid>(grid);
    m_counts[0] = blankLinesStart;
    m_counts[1] = blankLinesEnd;
    m_counts[2] = copies;
    connect(grid->model(), &QAbstractItemModel::dataChanged, this, [this] {
        if (!m_marking)
            refresh();
    });
    for (QSpinBox *box : m_counts)
        connect(box, &QSpinBox::valueChanged, this, &ReceiptPreviewView::refresh);
    refresh();
}

void ReceiptPreviewView::setValues(const ReceiptValues &values)
{
    m_values = values;
    refresh();
}

void ReceiptPreviewView::setPaperWidth(int width)
{
    // findData() gives -1 for a width that is not offered: 40 then becomes the first width, and
    // the combo box shows index 0.
    const int index = m_widthChoice->findData(width);
    const int was = m_width;
    m_width = index < 0 ? kPaperWidths[0] : width;
    m_widthChoice->setCurrentIndex(std::max(index, 0));
    // refresh() returns early without a grid, so the strip is given its new width here in any
    // case.
    m_paper->setLines(m_preview.lines, m_width);
    refresh();
    // The strip as wide as the paper where the window has room; a wider
    // paper never widens the window: the strip then scrolls sideways.
    m_scroll->setMinimumWidth(stripWidth(kPaperWidths.front()));
    m_scroll->setMaximumWidth(stripWidth(m_width));
    updateGeometry();
    // Emitted last, when the strip and the combo box already show the new width, and not at all
    // when the width stays the same.
    if (m_width != was)
        emit paperWidthChanged(m_width);
}

int ReceiptPreviewView::stripWidth(int width) const
{
    // The vertical scroll bar is always shown, so its width always counts. With 8-pixel
    // characters, a 1-pixel frame and a 14-pixel bar, 32 characters need 256 + 16 + 2 + 14 + 16 =
    // 304 pixels.
    const QFontMetrics metrics(m_paper->font());
    return metrics.horizontalAdvance(QString(width, QLatin1Char('0'))) + 2 * kPaperMargin + 2 * m_scroll->frameWidth()
           + m_scroll->verticalScrollBar()->sizeHint().width() + 2 * kPaperMargin;
}

// The cell editor open on the grid: what it holds shows before it commits.
void ReceiptPreviewView::watchEditor(QWidget *focused)
{
    auto *editor = qobject_cast<QLineEdit *>(focused);
    // An item view's editors are children of its viewport, which tells them from line edits
    // elsewhere in the window. An editor already watched is passed over, or its signals would be
    // connected twice.
    if (!m_grid || !editor || editor == m_editor || editor->parentWidget() != m_grid->viewport())
        return;
    m_editor = editor;
    // The row is kept 1-based like m_markedRows, the column as the table counts it. Both describe
    // the editor only while m_editor is set.
    m_editorRow = m_grid->currentRow() + 1;
    m_editorCol = m_grid->currentColumn();
    connect(editor, &QLineEdit::textEdited, this, &ReceiptPreviewView::refresh);
    // Later, not at once: the editor also goes while the grid itself is
    // being destroyed.
    connect(editor, &QObject::destroyed, this, [this] {
        m_editor = nullptr;
        // By the time the event loop runs this, m_grid is null if the grid has gone, and refresh()
        // returns. Otherwise the pass reads the cell itself again and can set the tooltip held
        // back while the editor was open.
        QTimer::singleShot(0, this, &ReceiptPreviewView::refresh);
    });
}

void ReceiptPreviewView::refresh()
{
    if (!m_grid)
        return;
    QVector<ReceiptRow> rows = ReceiptRowsFromGrid(*m_cells);
    // The typed text replaces what the cell still holds, in this copy of the rows only: an editor
    // on grid row 3 changes rows[2]. An editor on another column changes nothing.
    if (m_editor && m_editorRow >= 1 && m_editorRow <= rows.size()) {
        ReceiptRow &row = rows[m_editorRow - 1];
        if (m_editorCol == ReceiptCodec::kTextColumn)
            row.text = m_editor->text();
        else if (m_editorCol == ReceiptCodec::kParamColumn)
            row.param = m_editor->text();
    }
    ReceiptCounts counts;
    counts.blankLinesStart = m_counts[0]->value();
    counts.blankLinesEnd = m_counts[1]->value();
    counts.copies = m_counts[2]->value();
    m_preview = BuildReceiptPreview(rows, counts, m_values, m_width);

    m_paper->setLines(m_preview.lines, m_width);
    m_exampleLabel->setVisible(m_preview.showsExample);
    m_copiesLabel->setText(m_preview.copiesLine);
    markWideRows();
}

void ReceiptPreviewView::markWideRows()
{
    // Every tooltip, icon or new item set below makes the model report a change. Without this flag
    // each of them would start another refresh() from inside this one.
    m_marking = true;
    const QIcon marker = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    // A change of the cell an editor is open on puts the cell's old text back
    // into the editor: that cell gets its tooltip once the editor closes.
    const auto beingEdited = [this](int row, int col) { return m_editor && m_editorRow == row && m_editorCol == col; };
    QSet<int> wide;
    // Index i is the table's own 0-based row, while the set and the editor position count from 1:
    // i = 4 is recorded as row 5.
    for (int i = 0; i < m_preview.printedLengths.size() && i < m_grid->rowCount(); ++i) {
        const int length = m_preview.printedLengths.at(i);
        if (length <= m_width)
            continue;
        wide.insert(i + 1);
        const QString tip = Text(TextId::LineTooWide).arg(length).arg(m_width);
        for (int col : {0, int(ReceiptCodec::kTextColumn)}) {
            if (beingEdited(i + 1, col))
                continue;
            QTableWidgetItem *item = m_grid->item(i, col);
            // A table cell that was never filled has no item to carry a tooltip. setItem() passes
            // the new one to the table, which then owns it.
            if (!item) {
                item = new QTableWidgetItem;
                m_grid->setItem(i, col, item);
            }
            item->setToolTip(tip);
            if (col == 0)
                item->setIcon(marker);
        }
    }
    for (int row : std::as_const(m_markedRows)) {
        if (wide.contains(row))
            continue;
        for (int col : {0, int(ReceiptCodec::kTextColumn)}) {
            if (beingEdited(row, col))
                continue;
            if (QTableWidgetItem *item = m_grid->item(row - 1, col)) {
                item->setToolTip(QString());
                item->setIcon(QIcon());
            }
        }
    }
    m_markedRows = wide;
    m_marking = false;
}

} // namespace tamers2
