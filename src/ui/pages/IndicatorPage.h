// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryMap.h"

#include "ui/pages/EditablePage.h"

#include <array>
#include <memory>

// Keeps a label and a choice list for each indicator slot behind the interface of an editable
// page, so that the window can show, store and lock them without knowing the controls.
class QGroupBox;
class QLabel;

namespace tamers2 {

class ComboChoiceList;

// The external-indicator page: which parameter each of the four indicators shows.
class IndicatorPage : public EditablePage
{
public:
    explicit IndicatorPage(const PageContext &context);
    ~IndicatorPage() override;

    Page page() const override { return Page::ExtInd; }
    QWidget *tab() const override { return m_tab; }
    void show(const MemoryImage &image) override;
    bool store(MemoryImage &image, quint8 versionCode) override;
    void applyTexts() override;
    void setTransferRunning(bool overThisPage) override;

protected:
    QStringList editState() const override;
    void showState(const QStringList &state) override;

private:
    // Found by name in the form, like the group box and the labels; the page does not delete them.
    QWidget *m_tab;
    QGroupBox *m_groupBox1;
    std::array<QLabel *, kIndicatorSlotCount> m_labels;
    // Indexed by slot as m_labels is: entry 0 wraps the combo box numbered 1.
    std::array<std::unique_ptr<ComboChoiceList>, kIndicatorSlotCount> m_lists;
};

} // namespace tamers2
