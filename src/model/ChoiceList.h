// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tamers2 {

// A fixed list of entries with at most one selected, as the codecs see a
// drop-down list. The window implements it over its combo boxes;
// PlainChoiceList below is the plain one the codecs are tested on.
class ChoiceList
{
public:
    virtual ~ChoiceList() = default;

    virtual void clear() = 0;
    virtual void addItem(const QString &text) = 0;
    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    // -1 when no entry is selected.
    virtual int currentIndex() const = 0;
    // Any index outside 0..count()-1 leaves no entry selected.
    virtual void setCurrentIndex(int index) = 0;
};

class PlainChoiceList : public ChoiceList
{
public:
    void clear() override
    {
        m_items.clear();
        m_current = -1;
    }
    void addItem(const QString &text) override { m_items << text; }
    int count() const override { return int(m_items.size()); }
    QString itemText(int index) const override { return m_items.value(index); }
    int currentIndex() const override { return m_current; }
    void setCurrentIndex(int index) override { m_current = (index >= 0 && index < count()) ? index : -1; }

private:
    QStringList m_items;
    int m_current = -1;
};

} // namespace tamers2
