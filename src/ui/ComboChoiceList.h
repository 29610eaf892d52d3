// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoiceList.h"

class QComboBox;

namespace tamers2 {

// A choice list over a drop-down combo box.
class ComboChoiceList : public ChoiceList
{
public:
    explicit ComboChoiceList(QComboBox *combo)
        : m_combo(combo)
    {
    }

    void clear() override;
    void addItem(const QString &text) override;
    int count() const override;
    QString itemText(int index) const override;
    int currentIndex() const override;
    void setCurrentIndex(int index) override;

    QComboBox *combo() const { return m_combo; }

private:
    QComboBox *m_combo;
};

} // namespace tamers2
