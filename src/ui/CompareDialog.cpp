// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CompareDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "ui/pages/GeneralPage.h"

namespace tamers2 {

namespace {

// Shows a finished image comparison as a tree, with the window's side and the second side in
// adjacent columns. The constructor fills the tree in one pass: each part gets a top-level row
// from addPage, which sets default texts and colour, and its add method then overwrites those
// texts or hangs detail rows below through addRow. A take button stores its page in m_taken and
// accepts the dialog, while closing rejects it and leaves m_taken alone. The enumerators are
// column indices, so their order must match the header labels, and ColumnCount must stay last.
enum Column { What, First, Second, Take, ColumnCount };

// A changed page row's mark, kept apart from the receipt's three.
const QColor kChangedPage(255, 236, 170);

// Neither satisfies neither of these two tests, so a part missing on both sides is reported as not
// held in both columns.
bool firstHolds(Presence presence) { return presence == Presence::Both || presence == Presence::FirstOnly; }
bool secondHolds(Presence presence) { return presence == Presence::Both || presence == Presence::SecondOnly; }

QString LineText(const QString &text, const QString &param)
{
    // The quotes keep an empty or blank line visible: empty text with no parameter gives «» rather
    // than an empty cell.
    const QString quoted = QStringLiteral("«%1»").arg(text);
    return param.isEmpty() ? quoted : quoted + QStringLiteral(" — ") + ShownText(param);
}

QString ParameterName(const QString &name)
{
    // An empty name gets a text of its own, so the cell is not mistaken for one left unfilled.
    return name.isEmpty() ? Text(TextId::CompareNoParameter) : ShownText(name);
}

// Chained arg calls fill the lowest-numbered marker still left, so the range's first address goes
// in before its last.
QString RangeText(const AddressRange &range) { return Text(TextId::CompareAddresses).arg(range.first).arg(range.last); }

QString ClockText(const std::optional<qint64> &offset)
{
    // The test is whether an offset is held, not its value: an offset of 0 still goes through
    // ClockDifferenceText.
    return offset ? ClockDifferenceText(*offset) : Text(TextId::CompareNotHeld);
}

} // namespace

// The comparison is only read while the dialog is being built and no reference to it is kept, so
// it may go away afterwards.
CompareDialog::CompareDialog(const ImageComparison &comparison, const QString &second, QWidget *parent)
    : QDialog(parent)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowTitle(Text(TextId::CompareTitle).arg(second));
    m_tree->setObjectName(QStringLiteral("CompareTree"));
    m_tree->setColumnCount(ColumnCount);
    // The last label is empty because that column holds only the take buttons.
    m_tree->setHeaderLabels({Text(TextId::CompareWhat), Text(TextId::CompareWindowSide), second, QString()});
    m_tree->setRootIsDecorated(true);
    m_tree->setAlternatingRowColors(false);
    m_tree->setSelectionMode(QAbstractItemView::NoSelection);

    // Each call appends its top-level row, so the order of these calls is the order on screen.
    addVersion(comparison.versionText);
    addClock(comparison.clock);
    addReceipt(comparison.receipt);
    addIndicators(comparison.indicators);
    addArchive(comparison.archive);
    addMemory(comparison.memory);
    // Expanding works on rows that already exist, so it follows the add calls. It also precedes
    // the resizing, because the width of a column is measured from rows that are not hidden under
    // a collapsed parent.
    m_tree->expandAll();
    for (int column = What; column < ColumnCount; ++column)
        m_tree->resizeColumnToContents(column);
    // The take buttons keep their own width; the two sides get the room.
    m_tree->header()->setStretchLastSection(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so it arrives here as `rejected`.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    resize(900, 600);
}

// Gives null for pages that have no take button, so callers must check the result. The two buttons
// are created by addTakeButton, which is called only when the second side holds the page.
QPushButton *CompareDialog::takeButton(Page page) const
{
    switch (page) {
    case Page::Print:
        return m_takeReceipt;
    case Page::ExtInd:
        return m_takeIndicators;
    case Page::Main:
    case Page::LastMeas:
    case Page::History:
        return nullptr;
    }
    return nullptr;
}

QColor CompareDialog::markOf(ReceiptRowChange::Kind kind)
{
    switch (kind) {
    case ReceiptRowChange::Kind::Added:
        return {200, 240, 200};
    case ReceiptRowChange::Kind::Removed:
        return {250, 205, 205};
    case ReceiptRowChange::Kind::Changed:
        return {250, 240, 190};
    }
    // A default QColor is invalid; it is reached only by a value outside the enumerators.
    return {};
}

// Returns the new row so that the caller can replace its texts and add children. With FirstOnly,
// the second cell says not held and the first stays empty for the caller; with Both and no
// difference, both cells report agreement; with Both and a difference, both start empty. The
// colour depends on `differs` alone, not on presence.
QTreeWidgetItem *CompareDialog::addPage(const QString &what, Presence presence, bool differs)
{
    // Passing the tree as parent both appends the row and gives the tree ownership of it.
    auto *item = new QTreeWidgetItem(m_tree);
    item->setText(What, what);
    QFont bold = item->font(What);
    bold.setBold(true);
    item->setFont(What, bold);
    // A side that lacks the page says so; a page both hold and agree on says that.
    if (!firstHolds(presence))
        item->setText(First, Text(TextId::CompareNotHeld));
    if (!secondHolds(presence))
        item->setText(Second, Text(TextId::CompareNotHeld));
    if (presence == Presence::Both && !differs) {
        item->setText(First, Text(TextId::CompareAgree));
        item->setText(Second, Text(TextId::CompareAgree));
    }
    if (differs) {
        for (int column = What; column < ColumnCount; ++column)
            item->setBackground(column, kChangedPage);
    }
    return item;
}

void CompareDialog::addRow(QTreeWidgetItem *page, const QString &what, const QString &first, const QString &second,
                           std::optional<ReceiptRowChange::Kind> mark)
{
    auto *item = new QTreeWidgetItem(page);
    item->setText(What, what);
    item->setText(First, first);
    item->setText(Second, second);
    // Without a mark the row keeps the default background, as ranges held by one side do in
    // addMemory.
    if (mark) {
        for (int column = What; column < ColumnCount; ++column)
            item->setBackground(column, markOf(*mark));
    }
}

// Meant for Print and ExtInd only: any other page would be named and stored as the indicators'
// button.
void CompareDialog::addTakeButton(QTreeWidgetItem *item, Page page)
{
    auto *button = new QPushButton(Text(TextId::CompareTake), m_tree);
    button->setObjectName(page == Page::Print ? QStringLiteral("btnTakeReceipt") : QStringLiteral("btnTakeIndicators"));
    // Push buttons in a dialog are auto-default, so without this Enter could press a take button
    // and accept the dialog.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, page] {
        // The page is stored before accept(), so whoever reacts to the acceptance already finds it
        // set.
        m_taken = page;
        accept();
    });
    // The row must already be in the tree for this to work; the tree then owns the button.
    m_tree->setItemWidget(item, Take, button);
    (page == Page::Print ? m_takeReceipt : m_takeIndicators) = button;
}

void CompareDialog::addVersion(const VersionTextComparison &version)
{
    QTreeWidgetItem *item = addPage(Text(TextId::CompareVersionText), version.presence, version.differs());
    // Equal texts keep the agreement wording from addPage. Differing ones are both shown, and if
    // exactly one side has a text, only that side's cell is filled while the other keeps its
    // not-held wording.
    if (version.presence == Presence::Both && version.differs()) {
        item->setText(First, version.first);
        item->setText(Second, version.second);
    } else if (firstHolds(version.presence) != secondHolds(version.presence)) {
        item->setText(firstHolds(version.presence) ? First : Second,
                      firstHolds(version.presence) ? version.first : version.second);
    }
}

void CompareDialog::addClock(const ClockComparison &clock)
{
    // Both is passed whatever is held, because ClockText words a missing offset itself. The two
    // cells are then always overwritten, so the offsets stay visible even when they agree.
    QTreeWidgetItem *item = addPage(Text(TextId::CompareClock), Presence::Both, clock.differs());
    item->setText(First, ClockText(clock.firstOffset));
    item->setText(Second, ClockText(clock.secondOffset));
}

void CompareDialog::addReceipt(const ReceiptComparison &receipt)
{
    QTreeWidgetItem *item = addPage(Text(TextId::CompareReceipt), receipt.presence, receipt.differs());
    // The button depends only on the second side, so it is offered even when the pages agree or
    // the first side has none.
    if (secondHolds(receipt.presence))
        addTakeButton(item, Page::Print);
    if (receipt.presence != Presence::Both)
        return;
    if (receipt.differs()) {
        item->setText(First, Text(TextId::CompareReceiptLines).arg(receipt.firstLines));
        item->setText(Second, Text(TextId::CompareReceiptLines).arg(receipt.secondLines));
    }
    // Added and changed rows are labelled with their number on the second side, removed ones with
    // their number on the first. A row number of 0 leaves that side's cell empty: firstRow 0 with
    // secondRow 4 fills only the second cell.
    for (const ReceiptRowChange &row : receipt.rows) {
        QString what;
        switch (row.kind) {
        case ReceiptRowChange::Kind::Added:
            what = Text(TextId::CompareRowAdded).arg(row.secondRow);
            break;
        case ReceiptRowChange::Kind::Removed:
            what = Text(TextId::CompareRowRemoved).arg(row.firstRow);
            break;
        case ReceiptRowChange::Kind::Changed:
            what = Text(TextId::CompareRowChanged).arg(row.secondRow);
            break;
        }
        addRow(item, what, row.firstRow ? LineText(row.firstText, row.firstParam) : QString(),
               row.secondRow ? LineText(row.secondText, row.secondParam) : QString(), row.kind);
    }
    // Adds a row only for unequal counts: copies 1 against 2 give a row reading 1 and 2, while 2
    // against 2 give none.
    const auto count = [&](TextId label, int first, int second) {
        if (first != second)
            addRow(item, Text(label), QString::number(first), QString::number(second), ReceiptRowChange::Kind::Changed);
    };
    count(TextId::BlankLinesStartLabel, receipt.firstCounts.blankLinesStart, receipt.secondCounts.blankLinesStart);
    count(TextId::BlankLinesEndLabel, receipt.firstCounts.blankLinesEnd, receipt.secondCounts.blankLinesEnd);
    count(TextId::CopiesLabel, receipt.firstCounts.copies, receipt.secondCounts.copies);
    // Bytes behind what the page shows (a stray byte after the end mark) differ too.
    if (receipt.differs() && receipt.rows.isEmpty() && receipt.firstCounts == receipt.secondCounts)
        addRow(item, Text(TextId::CompareHiddenBytes).arg(receipt.differingBytes), {}, {},
               ReceiptRowChange::Kind::Changed);
}

void CompareDialog::addIndicators(const IndicatorComparison &indicators)
{
    QTreeWidgetItem *item = addPage(Text(TextId::CompareIndicators), indicators.presence, indicators.differs());
    if (secondHolds(indicators.presence))
        addTakeButton(item, Page::ExtInd);
    for (const IndicatorChange &change : indicators.changes)
        addRow(item, Text(TextId::CompareIndicator).arg(change.indicator), ParameterName(change.first),
               ParameterName(change.second), ReceiptRowChange::Kind::Changed);
    // Bytes can differ without any indicator's parameter changing; this row then gives the byte
    // count, so a page marked as different has at least one row beneath it.
    if (indicators.differs() && indicators.changes.isEmpty())
        addRow(item, Text(TextId::CompareHiddenBytes).arg(indicators.differingBytes), {}, {},
               ReceiptRowChange::Kind::Changed);
}

void CompareDialog::addArchive(const ArchiveComparison &archive)
{
    QTreeWidgetItem *item = addPage(Text(TextId::CompareArchive), archive.presence, archive.differs());
    if (archive.presence != Presence::Both)
        return;
    // Both sides hold the page, but a layout may still be absent on either. The side without one
    // says so and the other cell is blanked, which also replaces the agreement wording when both
    // lack it.
    if (!archive.first || !archive.second) {
        item->setText(First, archive.first ? QString() : Text(TextId::CompareArchiveNone));
        item->setText(Second, archive.second ? QString() : Text(TextId::CompareArchiveNone));
    }
    // Both layouts are checked before being dereferenced below.
    if (archive.descriptorDiffers() && archive.first && archive.second) {
        const ArchiveLayout &a = *archive.first;
        const ArchiveLayout &b = *archive.second;
        const auto field = [&](TextId label, const QString &first, const QString &second) {
            if (first != second)
                addRow(item, Text(label), first, second, ReceiptRowChange::Kind::Changed);
        };
        field(TextId::CompareArchiveFields, QString::fromLatin1(a.fieldCodes), QString::fromLatin1(b.fieldCodes));
        field(TextId::CompareArchiveRing, QString::number(a.recordCount), QString::number(b.recordCount));
        field(TextId::CompareArchiveLast, QString::number(a.lastIndex), QString::number(b.lastIndex));
    }
    // The record count has three outcomes: no value adds the not-set row, 0 adds nothing, and any
    // other number is shown in its row.
    if (archive.first && archive.second) {
        if (!archive.differingRecords)
            addRow(item, Text(TextId::CompareRecordsNotSet), {}, {}, ReceiptRowChange::Kind::Changed);
        else if (*archive.differingRecords != 0)
            addRow(item, Text(TextId::CompareRecordsDiffer).arg(*archive.differingRecords), {}, {},
                   ReceiptRowChange::Kind::Changed);
    }
}

// Presence is derived here: compared bytes count for both sides, while one-sided ranges count only
// for their own.
void CompareDialog::addMemory(const MemoryComparison &memory)
{
    const bool firstAny = memory.comparedBytes > 0 || !memory.firstOnly.isEmpty();
    const bool secondAny = memory.comparedBytes > 0 || !memory.secondOnly.isEmpty();
    const Presence presence = firstAny && secondAny ? Presence::Both
                              : firstAny            ? Presence::FirstOnly
                              : secondAny           ? Presence::SecondOnly
                                                    : Presence::Neither;
    QTreeWidgetItem *item = addPage(Text(TextId::CompareMemory), presence, memory.differs());
    // Two sides with ranges but no address in common, such as one range in firstOnly, another in
    // secondOnly and comparedBytes 0, come out as Both. Any agreement wording from addPage is
    // cleared, since nothing was compared.
    if (memory.comparedBytes == 0 && presence == Presence::Both) {
        item->setText(First, {});
        item->setText(Second, {});
    }
    for (const MemoryRegionDifference &region : memory.regions) {
        // One text serves both cells, because the number of differing bytes is the same seen from
        // either side.
        const QString bytes = Text(TextId::CompareBytesDiffer).arg(Counted(region.differingBytes, CountedNoun::Byte));
        addRow(item, RangeText(region.range), bytes, bytes, ReceiptRowChange::Kind::Changed);
    }
    // Ranges held by one side get no change colour, as there is nothing opposite to compare them
    // with.
    for (const AddressRange &range : memory.firstOnly)
        addRow(item, RangeText(range), Text(TextId::CompareOnlyHere).arg(Counted(range.length(), CountedNoun::Byte)),
               Text(TextId::CompareNotHeld), std::nullopt);
    for (const AddressRange &range : memory.secondOnly)
        addRow(item, RangeText(range), Text(TextId::CompareNotHeld),
               Text(TextId::CompareOnlyHere).arg(Counted(range.length(), CountedNoun::Byte)), std::nullopt);
}

} // namespace tamers2
