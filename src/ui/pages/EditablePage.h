// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMetaObject>
#include <QStringList>

#include "model/PageEdits.h"

#include "ui/pages/WindowPage.h"

#include <memory>
#include <vector>

class QAction;
class QObject;
class QUndoStack;

namespace tamers2 {

// A page the operator edits and writes (receipt, indicators): it keeps its
// edit state from its controls' state and reports each edit to the window.
// Every edit goes on the page's undo stack (Ctrl+Z undoes, Ctrl+Shift+Z and
// Ctrl+Y redo, as the page's two buttons do); what the page takes from the
// instrument, a file or a snapshot starts the stack afresh. An edit holds the
// whole state before and after it, so undoing back to what was last saved
// leaves the page unchanged, its `*` gone.
class EditablePage : public WindowPage
{
public:
    explicit EditablePage(const PageContext &context);
    // Drops the watches: an edit committed while the widgets are destroyed
    // is no edit of the page.
    ~EditablePage() override;

    bool isDirty() const override { return m_edits.dirty(); }
    bool holdsWritable() const override { return m_edits.holdsSomething(); }
    void beginEdits() override;
    void taken(const QByteArray &fileBytes = {}) override;
    void kept() override;
    void adopt(const MemoryImage &image) override;
    QByteArray unchangedFileBytes() const override { return m_edits.unchangedFileBytes(); }

    // The edits that can be undone and redone.
    QUndoStack *undoStack() const { return m_undo.get(); }

protected:
    // Edits that never merge; a page's own keys are positive.
    static constexpr int kNoMerge = -1;

    // The controls as a list of texts, compared whole.
    virtual QStringList editState() const = 0;
    // The controls back to a state editState() gave: an edit undone or redone.
    virtual void showState(const QStringList &state) = 0;
    // A change signal of a control, connected by the page.
    void watch(const QMetaObject::Connection &connection) { m_watches.push_back(connection); }
    // After every change of the controls; ignored while the page shows what
    // it took or an undone edit. Changes with the same `mergeKey` in a row
    // are one edit (the steps of a count).
    void controlsChanged(int mergeKey = kNoMerge);

    // The undo and redo actions on the keys of `tab`, and their buttons, in
    // a row of their own for the page to lay out.
    QWidget *makeUndoButtons(QWidget *tab);
    // Off while a transfer runs over the page.
    void setUndoEnabled(bool enabled);
    void applyUndoTexts();
    // A control whose own Ctrl+Z would undo nothing the page knows (the line
    // of a spin box) leaves the undo keys to the page.
    void leaveUndoKeysToPage(QWidget *control);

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

    // Every change of the controls between the two is one edit (a row command).
    void beginOneEdit() { ++m_oneEdit; }
    void endOneEdit();

    PageContext m_context;

private:
    class StateEdit;

    // Whatever changed since the last edit becomes one.
    void recordEdit(int mergeKey);
    void bringBack(const QStringList &state);
    void startUndo();
    void updateUndoActions();

    PageEdits m_edits;
    std::vector<QMetaObject::Connection> m_watches;
    bool m_showing = false;
    bool m_bringingBack = false;
    int m_oneEdit = 0;
    // The state the last edit left.
    QStringList m_state;
    // The next edit starts afresh: steps of a count do not merge across a save.
    bool m_mergeBarrier = false;
    std::unique_ptr<QUndoStack> m_undo;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    bool m_undoEnabled = true;
    std::unique_ptr<QObject> m_keyFilter;
};

} // namespace tamers2
