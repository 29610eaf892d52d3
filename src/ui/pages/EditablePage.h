// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QStringList>

#include "model/PageEdits.h"

#include "ui/pages/WindowPage.h"

#include <vector>

namespace tamers2 {

// A page the operator edits and writes (receipt, indicators): it keeps its
// edit state from its controls' state and reports each edit to the window.
class EditablePage : public WindowPage
{
public:
    explicit EditablePage(const PageContext &context);
    // Drops the watches: an edit committed while the widgets are destroyed
    // is no edit of the page.
    ~EditablePage() override;

    bool isDirty() const override { return m_edits.dirty(); }
    bool holdsWritable() const override { return m_edits.holdsSomething(); }
    void beginEdits() override { m_edits.begin(editState()); }
    void taken(const QByteArray &fileBytes = {}) override { m_edits.taken(editState(), fileBytes); }
    void kept() override { m_edits.kept(editState()); }
    QByteArray unchangedFileBytes() const override { return m_edits.unchangedFileBytes(); }

protected:
    // The controls as a list of texts, compared whole.
    virtual QStringList editState() const = 0;
    // A change signal of a control, connected by the page.
    void watch(const QMetaObject::Connection &connection) { m_watches.push_back(connection); }
    // After every change of the controls; ignored while the page shows what it took.
    void controlsChanged();

    // Set while the page shows what it took, so the controls' change signals
    // are not taken for the operator's edits.
    class Showing
    {
    public:
        explicit Showing(EditablePage &page);
        ~Showing();
        Showing(const Showing &) = delete;
        Showing &operator=(const Showing &) = delete;

    private:
        EditablePage &m_page;
        bool m_was;
    };

    PageContext m_context;

private:
    PageEdits m_edits;
    std::vector<QMetaObject::Connection> m_watches;
    bool m_showing = false;
};

} // namespace tamers2
