// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PageEdits.h"

namespace tamers2 {

// Tracks whether an editable page differs from its baseline, the list of texts last passed to
// begin, taken or kept. Each of those three resets the baseline and clears the dirty flag, while
// changed only compares against it, so one of them must run before changed means anything. The
// free functions below build the state lists and pick the pages whose edits a replacement would
// discard.
void PageEdits::begin(const QStringList &state)
{
    m_baseline = state;
    m_fileBytes.clear();
    m_held = false;
    m_dirty = false;
}

void PageEdits::taken(const QStringList &state, const QByteArray &fileBytes)
{
    m_baseline = state;
    m_fileBytes = fileBytes;
    m_held = true;
    m_dirty = false;
}

void PageEdits::kept(const QStringList &state)
{
    // A page kept somewhere is held from now on, even one that held nothing
    // but the operator's edits.
    m_held = m_held || m_dirty;
    m_baseline = state;
    // The opened file's bytes may no longer match what was kept, so they are not offered as
    // unchanged.
    m_fileBytes.clear();
    m_dirty = false;
}

void PageEdits::changed(const QStringList &state) { m_dirty = state != m_baseline; }

QStringList ReceiptPageState(const StringGrid &grid, const ReceiptCounts &counts)
{
    QStringList state;
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row)
        state << grid.cell(ReceiptCodec::kTextColumn, row) << grid.cell(ReceiptCodec::kParamColumn, row);
    state << QString::number(counts.blankLinesStart) << QString::number(counts.blankLinesEnd)
          << QString::number(counts.copies);
    return state;
}

QStringList IndicatorPageState(const std::array<const ChoiceList *, kIndicatorSlotCount> &lists)
{
    QStringList state;
    for (const ChoiceList *list : lists)
        state << QString::number(list->currentIndex());
    return state;
}

ReceiptCounts ShowReceiptPageState(StringGrid &grid, const QStringList &state)
{
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row) {
        const qsizetype at = 2 * qsizetype(row - 1);
        grid.setCell(ReceiptCodec::kTextColumn, row, state.value(at));
        grid.setCell(ReceiptCodec::kParamColumn, row, state.value(at + 1));
    }
    const qsizetype counts = 2 * qsizetype(ReceiptCodec::kRowCount);
    return {state.value(counts).toInt(), state.value(counts + 1).toInt(), state.value(counts + 2).toInt()};
}

void ShowIndicatorPageState(const std::array<ChoiceList *, kIndicatorSlotCount> &lists, const QStringList &state)
{
    for (std::size_t slot = 0; slot < lists.size(); ++slot)
        lists[slot]->setCurrentIndex(state.value(qsizetype(slot), QStringLiteral("-1")).toInt());
}

std::vector<Page> PagesLosingEdits(PageReplacement replacement, Page shown, const std::vector<Page> &dirty)
{
    bool onlyShown = false;
    switch (replacement) {
    case PageReplacement::CloseWindow:
    case PageReplacement::OpenSnapshot:
    case PageReplacement::FullSnapshot:
        break;
    case PageReplacement::ReadPage:
    case PageReplacement::LoadPageFile:
        onlyShown = true;
        break;
    }
    // With Print and ExtInd dirty and Print shown, ReadPage yields only Print, CloseWindow yields
    // both in the given order.
    std::vector<Page> pages;
    for (const Page page : dirty) {
        if (!onlyShown || page == shown)
            pages.push_back(page);
    }
    return pages;
}

} // namespace tamers2
