// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/PrintPage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>

#include "texts/Texts.h"

#include "model/PageEdits.h"
#include "model/Pages.h"

#include "ui/OperatorDialogs.h"
#include "ui/ReceiptParamPicker.h"
#include "ui/ReceiptPreviewView.h"
#include "ui/ReceiptRowCommands.h"
#include "ui/ReceiptRowShade.h"
#include "ui/ReceiptTextDelegate.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/TableStringGrid.h"
#include "ui/TestReceiptPrint.h"

#include <cmath>

namespace tamers2 {

namespace {

// Edits the receipt template as a grid with three counts beside it. show() decodes the image into
// the cells and spin boxes through m_codec, and store() encodes them back; between the two,
// changes of the grid and the counts reach controlsChanged(), and editState() and showState()
// carry whole page states. Qt counts grid rows from 0 without the titles, while the picker, the
// shade and the codec's results count the title row as 0, so rows gain or lose one wherever the
// two meet. setTransferRunning() locks the whole page during a transfer.
constexpr int kPrintGridDefaultColWidth = 32;

} // namespace

PrintPage::PrintPage(const PageContext &context)
    : EditablePage(context)
    , m_tab(context.form->findChild<QWidget *>(QStringLiteral("TabPrint")))
    , m_grid(m_tab->findChild<QTableWidget *>(QStringLiteral("GridPrint")))
    , m_cmbPrint(m_tab->findChild<QComboBox *>(QStringLiteral("cmbPrint")))
    , m_spins{m_tab->findChild<QSpinBox *>(QStringLiteral("SpinEdit1")),
              m_tab->findChild<QSpinBox *>(QStringLiteral("SpinEdit2")),
              m_tab->findChild<QSpinBox *>(QStringLiteral("SpinEdit3"))}
    , m_labels{m_tab->findChild<QLabel *>(QStringLiteral("Label1")),
               m_tab->findChild<QLabel *>(QStringLiteral("Label2")),
               m_tab->findChild<QLabel *>(QStringLiteral("Label3"))}
    , m_preview(m_tab->findChild<ReceiptPreviewView *>(QStringLiteral("PrintPreview")))
    , m_cells(std::make_unique<TableStringGrid>(m_grid))
{
    // Created before the page installs its own filter on the grid: Qt calls the filter installed
    // last first.
    m_picker = std::make_unique<ReceiptParamPicker>(m_cmbPrint, m_grid, *m_cells, m_tab);
    m_preview->follow(m_grid, m_spins[0], m_spins[1], m_spins[2]);
    // A plain pointer, deleted by hand in the destructor because its end must come before that of
    // m_cells.
    m_rowShade = new ReceiptRowShade(m_grid, *m_cells);

    m_textDelegate = new ReceiptTextDelegate(m_grid);
    m_grid->setItemDelegateForColumn(ReceiptCodec::kTextColumn, m_textDelegate);
    connect(m_textDelegate, &ReceiptTextDelegate::characterRefused, this,
            [this](const QString &character) { m_context.status->hint(Text(TextId::CharNotInOem).arg(character)); });
    // Set once by hand, since the signal connected below tells only of later changes.
    m_textDelegate->setPaperWidth(m_preview->paperWidth());
    connect(m_preview, &ReceiptPreviewView::paperWidthChanged, this, [this](int width) {
        m_textDelegate->setPaperWidth(width);
        // Cells already on the screen are drawn again with the new width.
        m_grid->viewport()->update();
    });
    m_rowCommands = std::make_unique<ReceiptRowCommands>(m_grid, *m_cells, m_context.status);
    // Remembered while the grid is still editable, to be restored when a transfer ends.
    m_editTriggers = m_grid->editTriggers();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->viewport()->installEventFilter(this);
    // After the picker's: a key it takes is first explained here.
    m_grid->installEventFilter(this);
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::Monospace);
    m_grid->setFont(courier);

    // The signal gives row before column and counts rows from 0: Qt row 0 becomes grid row 1.
    connect(m_grid, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { GridPrintSelectCell(col, row + 1); });
    // A click selects a cell even when it already is the current one, so the
    // picker opens again over the parameter it has just written.
    connect(m_grid, &QTableWidget::cellPressed, this, [this](int row, int col) {
        if (col == ReceiptCodec::kParamColumn)
            SayWhyNotEditable(col, row + 1);
        // When the press moved the current cell, currentCellChanged came first and may have opened
        // the picker already; only a hidden picker is opened here.
        if (m_cmbPrint->isHidden())
            GridPrintSelectCell(col, row + 1);
    });
    // The activated signal comes only from the operator's choice, even of the same entry again, so
    // filling the picker or setting its index from code commits nothing.
    connect(m_cmbPrint, &QComboBox::activated, this, [this] { m_picker->commit(); });

    // Every change of the grid or the counts may be an edit; a row command
    // is one, and so are the steps of one count in a row.
    watch(connect(m_grid, &QTableWidget::itemChanged, this, [this] { controlsChanged(); }));
    for (int i = 0; i < int(m_spins.size()); ++i) {
        // Each count passes its own number, 1 to 3, so that steps of one count are told from those
        // of another and from grid changes, which pass none.
        watch(connect(m_spins[std::size_t(i)], &QSpinBox::valueChanged, this, [this, i] { controlsChanged(i + 1); }));
        leaveUndoKeysToPage(m_spins[std::size_t(i)]);
    }
    // A row command may change many cells, each with its own itemChanged; this pair of signals
    // encloses them all.
    connect(m_rowCommands.get(), &ReceiptRowCommands::rowsChanging, this, [this] { beginOneEdit(); });
    connect(m_rowCommands.get(), &ReceiptRowCommands::rowsChanged, this, [this] { endOneEdit(); });
    if (auto *panel = qobject_cast<QBoxLayout *>(m_spins[0]->parentWidget()->layout()))
        panel->addWidget(makeUndoButtons(m_tab));
    // Under the preview it prints, at the preview's paper width.
    auto *testPrint = new QPushButton(Text(TextId::PrintTestReceipt), m_preview);
    testPrint->setObjectName(QStringLiteral("btnPrintTestReceipt"));
    if (auto *column = qobject_cast<QBoxLayout *>(m_preview->layout()))
        column->addWidget(testPrint, 0, Qt::AlignLeft);
    connect(testPrint, &QPushButton::clicked, this,
            [this] { PrintTestReceipt(m_tab, m_preview->preview(), m_preview->paperWidth()); });

    m_grid->setColumnCount(kReceiptGridColumns);
    // One row fewer, because the title row counted in kReceiptGridRows is the grid's horizontal
    // header.
    m_grid->setRowCount(kReceiptGridRows - 1);
    m_cells->setDefaultColWidth(kPrintGridDefaultColWidth);
    m_cmbPrint->hide();
    // The picker lies over the grid, so it must be above it in the stacking order to be seen and
    // clicked.
    m_cmbPrint->raise();
    // The picker covers a cell exactly.
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(m_cmbPrint->sizeHint().height());
}

PrintPage::~PrintPage()
{
    // The shade reads the cells, which are gone before the grid's last edit
    // is committed while the widgets are destroyed.
    delete m_rowShade;
}

void PrintPage::setTransferRunning(bool overThisPage)
{
    if (overThisPage == m_transferRunning)
        return;
    m_transferRunning = overThisPage;
    if (overThisPage) {
        // What an open editor holds was typed before the transfer began.
        if (QWidget *editor = m_grid->indexWidget(m_grid->currentIndex())) {
            // These are the delegate's signals to the view, sent from outside. The commit must
            // come first: once the editor is closed, its text can no longer reach the cell.
            emit m_textDelegate->commitData(editor);
            emit m_textDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        m_picker->drop();
    }
    m_grid->setEditTriggers(overThisPage ? QAbstractItemView::NoEditTriggers : m_editTriggers);
    m_rowCommands->setEnabled(!overThisPage);
    setUndoEnabled(!overThisPage);
    for (QSpinBox *spin : m_spins)
        spin->setEnabled(!overThisPage);
}

void PrintPage::SayWhyNotEditable(int col, int row)
{
    if (col < ReceiptCodec::kTextColumn || row < 1)
        return;
    // The transfer is asked about first, because it locks every row, whatever the shade says. A
    // cell that can be edited gets no hint.
    if (m_transferRunning)
        m_context.status->hint(Text(TextId::PageInTransfer));
    else if (m_rowShade->readOnly(col, row))
        m_context.status->hint(Text(TextId::RowBelowEndMark));
}

void PrintPage::show(const MemoryImage &image)
{
    // The picker goes before the cells under it are replaced.
    m_picker->drop();
    // Must exist before the codec writes: each changed cell and count sends a signal that leads to
    // controlsChanged().
    const Showing showing(*this);
    ReceiptCounts counts;
    m_codec.ShowPrintTemplate(image, *m_cells, counts);
    // A spin box bounds what it is given to its own range, so a count outside it appears as the
    // nearest limit.
    m_spins[0]->setValue(counts.blankLinesStart);
    m_spins[1]->setValue(counts.blankLinesEnd);
    m_spins[2]->setValue(counts.copies);
}

bool PrintPage::store(MemoryImage &image, quint8 versionCode)
{
    ReceiptCounts counts;
    // The spin boxes stand for blank lines at the start, blank lines at the end and copies, in
    // this order throughout the page.
    counts.blankLinesStart = m_spins[0]->value();
    counts.blankLinesEnd = m_spins[1]->value();
    counts.copies = m_spins[2]->value();
    const EncodeResult result = m_codec.StorePrintTemplate(image, *m_cells, counts, versionCode);
    if (!result) {
        m_context.dialogs->showError(m_context.form, result.message);
        // The result's position is in grid coordinates, and one that names no cell is ignored
        // there, leaving just the message.
        MoveToGridCell(result.column, result.row);
    }
    return bool(result);
}

QStringList PrintPage::editState() const
{
    return ReceiptPageState(*m_cells, {m_spins[0]->value(), m_spins[1]->value(), m_spins[2]->value()});
}

void PrintPage::showState(const QStringList &state)
{
    // The picker's entry belongs to the cell as it was.
    const bool pickerOpen = m_cmbPrint->isVisible();
    // Whether the picker was open is noted before this line, which would change the answer.
    m_picker->drop();
    const ReceiptCounts counts = ShowReceiptPageState(*m_cells, state);
    m_spins[0]->setValue(counts.blankLinesStart);
    m_spins[1]->setValue(counts.blankLinesEnd);
    m_spins[2]->setValue(counts.copies);
    // Hiding a focused picker would pass the focus to some other control; the grid takes it so
    // that the keyboard stays with the cells.
    if (pickerOpen)
        m_grid->setFocus();
}

bool PrintPage::confirmStore(StoreFor action)
{
    TextId question = TextId::NoEndMarkWarning;
    switch (action) {
    case StoreFor::Write:
        break;
    case StoreFor::Save:
        question = TextId::NoEndMarkSaveWarning;
        break;
    }
    // Row 0 holds the titles, so an end mark is found only at 1 or more. Then the operator is not
    // asked at all.
    return ReceiptEndRow(*m_cells) > 0 || m_context.dialogs->askQuestion(m_context.form, Text(question));
}

void PrintPage::restoreSettings(const StoredSettings &settings)
{
    // With no saved width the first of kPaperWidths is used, the one FitGridMinimum() also
    // measures by.
    m_preview->setPaperWidth(settings.paperWidth().value_or(kPaperWidths[0]));
}

void PrintPage::storeSettings(StoredSettings &settings) const { settings.setPaperWidth(m_preview->paperWidth()); }

void PrintPage::applyTexts()
{
    SetReceiptGridTitles(*m_cells);
    m_rowCommands->applyTexts();
    m_picker->fill();
    m_labels[0]->setText(Text(TextId::BlankLinesStartLabel));
    m_labels[1]->setText(Text(TextId::BlankLinesEndLabel));
    m_labels[2]->setText(Text(TextId::CopiesLabel));
    applyUndoTexts();
    // The row number's title decides the width the grid needs.
    FitGridMinimum();
}

void PrintPage::fitColumns()
{
    // With the default width of 32 this is 112 pixels. FitGridMinimum() has the same factor, and
    // the two must change together.
    const int paramWidth = int(std::lround(m_cells->defaultColWidth() * 3.5));
    m_grid->setColumnWidth(0, RowNumberWidth());
    m_grid->setColumnWidth(ReceiptCodec::kParamColumn, paramWidth);
    // The text column takes what is left: a client width of 500 with a row number column of 40
    // gives 500 - 40 - 112 - 2 = 346. Column 0 is read back, so it must be set first, and in a
    // very narrow grid the result stays at least 1.
    m_grid->setColumnWidth(ReceiptCodec::kTextColumn,
                           qMax(1, m_cells->clientWidth() - m_grid->columnWidth(0) - paramWidth - 2));
}

void PrintPage::FitGridMinimum()
{
    // The padding an item view leaves on both sides of a cell's text, one pixel more than the
    // focus frame margin each.
    const int cellMargins = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1);
    // As many wide letters as the narrowest paper has characters; the grid's font set in the
    // constructor decides the result.
    const int line = m_grid->fontMetrics().horizontalAdvance(QString(kPaperWidths.front(), QLatin1Char('W')));
    const int paramWidth = int(std::lround(m_cells->defaultColWidth() * 3.5));
    // Room for the vertical scroll bar is always counted, so its appearing cuts no text. The last
    // 2 pixels are those fitColumns() leaves free.
    m_grid->setMinimumWidth(RowNumberWidth() + line + cellMargins + paramWidth
                            + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth() + 2);
}

int PrintPage::RowNumberWidth() const
{
    // The title "№ ст" whole.
    return qMax(m_cells->defaultColWidth(), m_grid->horizontalHeader()->sectionSizeHint(0));
}

void PrintPage::setPreviewValues(const ReceiptValues &values) { m_preview->setValues(values); }

// Keys arrive at the grid and mouse events at its viewport, so both are watched. The filter adds
// column fitting and hints but takes no event away: the base class lets each one go on to the
// grid's own handling.
bool PrintPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_grid->viewport())
        fitColumns();
    const QModelIndex current = m_grid->currentIndex();
    if (watched == m_grid && event->type() == QEvent::KeyPress && current.isValid()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // F2 and Alt+Down open a cell; a printable key starts typing into it.
        const bool edits =
            key->key() == Qt::Key_F2 || (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier)
            || (!key->text().isEmpty() && key->text().front().isPrint() && !(key->modifiers() & Qt::ControlModifier));
        // Called for editable cells too; SayWhyNotEditable() stays silent for them.
        if (edits)
            SayWhyNotEditable(current.column(), current.row() + 1);
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The position is relative to the viewport, just what indexAt() expects; over empty space
        // the index is invalid and nothing is said.
        const QModelIndex under = m_grid->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (under.isValid())
            SayWhyNotEditable(under.column(), under.row() + 1);
    }
    return QObject::eventFilter(watched, event);
}

void PrintPage::GridPrintSelectCell(int col, int row) { m_picker->open(col, row); }

void PrintPage::MoveToGridCell(int col, int row)
{
    // Grid rows run from 1, so the last valid one equals rowCount().
    if (col < 0 || row < 1 || row > m_grid->rowCount())
        return;
    // Column first, then row, so that a parameter cell brings up the picker.
    m_grid->setCurrentCell(qMax(m_grid->currentRow(), 0), col);
    // Back to Qt's count: grid row 5 is Qt row 4.
    m_grid->setCurrentCell(row - 1, col);
}

} // namespace tamers2
