// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/IndicatorPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "texts/Texts.h"

#include "model/Indicators.h"
#include "model/PageEdits.h"

#include "ui/ComboChoiceList.h"
#include "ui/OperatorDialogs.h"

namespace tamers2 {

// Binds one combo box per external indicator to its slot in the memory image. show() sets the
// lists from the image and store() encodes them back, while editState() and showState() carry the
// same choices as a string list for undoing. The lists get their entries in applyTexts(), which
// can run again at any time and keeps what is chosen.
IndicatorPage::IndicatorPage(const PageContext &context)
    : EditablePage(context)
    , m_tab(context.form->findChild<QWidget *>(QStringLiteral("TabExtInd")))
    , m_groupBox1(m_tab->findChild<QGroupBox *>(QStringLiteral("GroupBox1")))
{
    // The form numbers its widgets from 1 and the arrays from 0: slot 0 takes LabelExtInd1 and
    // cmbExtInd1.
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot) {
        const QString number = QString::number(slot + 1);
        m_labels[std::size_t(slot)] = m_tab->findChild<QLabel *>(QStringLiteral("LabelExtInd") + number);
        m_lists[std::size_t(slot)] =
            std::make_unique<ComboChoiceList>(m_tab->findChild<QComboBox *>(QStringLiteral("cmbExtInd") + number));
    }
    // Every choice may be an edit.
    for (const auto &list : m_lists)
        watch(QObject::connect(list->combo(), &QComboBox::currentIndexChanged, [this] { controlsChanged(); }));
    // Below the lists, where the page's empty rows begin.
    if (auto *grid = qobject_cast<QGridLayout *>(m_tab->layout()))
        grid->addWidget(makeUndoButtons(m_tab), 1, 0, Qt::AlignLeft);
}

// Defined here, where ComboChoiceList is complete: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
IndicatorPage::~IndicatorPage() = default;

void IndicatorPage::show(const MemoryImage &image)
{
    // Lives to the end of the function, so it spans the index changes below, whose signals also
    // lead to controlsChanged().
    const Showing showing(*this);
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot)
        ShowIndicatorSlot(image, slot, *m_lists[std::size_t(slot)]);
}

QStringList IndicatorPage::editState() const
{
    // The lists go in slot order, the same as in showState() and store(); another order would put
    // a choice on the wrong indicator.
    return IndicatorPageState({m_lists[0].get(), m_lists[1].get(), m_lists[2].get(), m_lists[3].get()});
}

void IndicatorPage::showState(const QStringList &state)
{
    ShowIndicatorPageState({m_lists[0].get(), m_lists[1].get(), m_lists[2].get(), m_lists[3].get()}, state);
}

void IndicatorPage::setTransferRunning(bool overThisPage)
{
    for (const auto &list : m_lists)
        list->combo()->setEnabled(!overThisPage);
    setUndoEnabled(!overThisPage);
}

bool IndicatorPage::store(MemoryImage &image, quint8 versionCode)
{
    const EncodeResult result = StoreIndicatorSlots(
        image, {m_lists[0].get(), m_lists[1].get(), m_lists[2].get(), m_lists[3].get()}, versionCode);
    if (!result) {
        m_context.dialogs->showError(m_context.form, result.message);
        // Here the result's row is a slot counted from 0: row 2 focuses cmbExtInd3. A row outside
        // the slots leaves the focus alone.
        if (result.row >= 0 && result.row < kIndicatorSlotCount)
            m_lists[std::size_t(result.row)]->combo()->setFocus();
    }
    return bool(result);
}

void IndicatorPage::applyTexts()
{
    m_groupBox1->setTitle(Text(TextId::ExtIndGroup));
    applyUndoTexts();
    for (std::size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setText(Text(TextId::IndicatorLabel).arg(i + 1));
    for (const auto &list : m_lists) {
        // Before the first read nothing is chosen: a placeholder would pass
        // for the instrument's setting.
        const int chosen = list->currentIndex();
        // Refilling may lose the selection, so the index is taken before and set again after; -1
        // stays -1, and the placeholder shows.
        FillIndicatorList(*list);
        list->setCurrentIndex(chosen);
        list->combo()->setPlaceholderText(Text(TextId::IndicatorNotRead));
        // Every entry shows when the list drops down.
        list->combo()->setMaxVisibleItems(qMax(list->count(), 1));
    }
}

} // namespace tamers2
