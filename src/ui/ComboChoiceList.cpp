// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ComboChoiceList.h"

#include <QComboBox>

#include "texts/Texts.h"

namespace tamers2 {

void ComboChoiceList::clear() { m_combo->clear(); }

// The list shows a name in the window's language and keeps the table's own.
void ComboChoiceList::addItem(const QString &text) { m_combo->addItem(ShownText(text), text); }

int ComboChoiceList::count() const { return m_combo->count(); }

QString ComboChoiceList::itemText(int index) const { return m_combo->itemData(index).toString(); }

int ComboChoiceList::currentIndex() const { return m_combo->currentIndex(); }

// An index outside the list becomes -1, which leaves nothing selected: with three items, 2 selects
// the last, while 3 or -5 clears the choice. An empty list accepts only -1.
void ComboChoiceList::setCurrentIndex(int index)
{
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
}

} // namespace tamers2
