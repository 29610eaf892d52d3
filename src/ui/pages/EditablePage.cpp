// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/EditablePage.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QObject>
#include <QToolButton>
#include <QUndoStack>
#include <QWidget>

#include "texts/Texts.h"

#include <utility>

namespace tamers2 {

namespace {

// Keeps a page's undo history and edit state in step, working on the whole list from editState
// rather than on single controls. A control change passes through controlsChanged to recordEdit,
// which compares that list with m_state and pushes a StateEdit for a difference; undo and redo
// return through bringBack. Between edits m_state has to match the controls, or the next edit
// would start from a wrong "before".
const QList<QKeySequence> kRedoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};

// Turns down a control's claim on the undo keys, so they reach the page's actions.
class UndoKeyFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Qt offers a key to the focused control by this event before it tries shortcuts. Ignoring
        // it and returning true hides the offer from the control, so the key goes on to the
        // actions.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QKeySequence pressed(key->keyCombination());
            if (pressed == QKeySequence(QKeySequence::Undo) || kRedoKeys.contains(pressed)) {
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

QString WithKey(TextId text, const QKeySequence &key)
{
    return QStringLiteral("%1 (%2)").arg(Text(text), key.toString(QKeySequence::NativeText));
}

} // namespace

// One edit: the page's whole state before and after it.
class EditablePage::StateEdit : public QUndoCommand
{
public:
    StateEdit(EditablePage &page, QStringList before, QStringList after, int mergeKey)
        : m_page(page)
        , m_before(std::move(before))
        , m_after(std::move(after))
        , m_mergeKey(mergeKey)
    {
    }

    void undo() override { m_page.bringBack(m_before); }
    void redo() override
    {
        // Pushed once the controls had changed: the first redo has happened.
        if (std::exchange(m_pushed, false))
            return;
        m_page.bringBack(m_after);
    }
    int id() const override { return m_mergeKey; }
    // The stack calls this on the older edit when both ids are equal and not -1. Steps 3 to 4 and
    // 4 to 5 become one edit from 3 to 5: the older "before" stays, the newer "after" replaces its
    // own.
    bool mergeWith(const QUndoCommand *other) override
    {
        // Only edits of this class share an id.
        m_after = static_cast<const StateEdit *>(other)->m_after;
        // A count stepped back to where it was is no edit.
        setObsolete(m_after == m_before);
        return true;
    }

private:
    EditablePage &m_page;
    QStringList m_before;
    QStringList m_after;
    int m_mergeKey;
    bool m_pushed = true;
};

EditablePage::EditablePage(const PageContext &context)
    : m_context(context)
    , m_undo(std::make_unique<QUndoStack>())
{
}

// The stack's signals run lambdas that capture this page, so they are cut before the members are
// destroyed.
EditablePage::~EditablePage()
{
    for (const QMetaObject::Connection &connection : m_watches)
        QObject::disconnect(connection);
    // The actions belong to the tab, which may outlive the page for a moment.
    QObject::disconnect(m_undo.get(), nullptr, nullptr, nullptr);
}

void EditablePage::beginEdits()
{
    m_edits.begin(editState());
    startUndo();
}

void EditablePage::taken(const QByteArray &fileBytes)
{
    m_edits.taken(editState(), fileBytes);
    // Edits made on the earlier data must not be undone into the new.
    startUndo();
}

void EditablePage::kept()
{
    m_edits.kept(editState());
    // After a save at 4, a step to 5 would otherwise merge into the edit from 3 to 4, and undo
    // would jump past the saved state.
    m_mergeBarrier = true;
}

void EditablePage::adopt(const MemoryImage &image)
{
    show(image);
    // Unlike taken(), this keeps the stack, so the operator can undo the adoption as a single
    // edit.
    recordEdit(kNoMerge);
}

void EditablePage::startUndo()
{
    m_state = editState();
    m_undo->clear();
}

void EditablePage::controlsChanged(int mergeKey)
{
    if (m_showing || m_bringingBack || m_oneEdit > 0)
        return;
    recordEdit(mergeKey);
}

void EditablePage::recordEdit(int mergeKey)
{
    QStringList now = editState();
    if (now != m_state) {
        QStringList before = std::exchange(m_state, now);
        // The barrier is used up only by a real difference. That edit gets the id -1, so the steps
        // after it cannot merge into it either.
        const int key = std::exchange(m_mergeBarrier, false) ? kNoMerge : mergeKey;
        m_undo->push(new StateEdit(*this, std::move(before), now, key));
    }
    m_edits.changed(now);
    if (m_context.edited)
        m_context.edited();
}

void EditablePage::bringBack(const QStringList &state)
{
    {
        const bool was = std::exchange(m_bringingBack, true);
        showState(state);
        m_bringingBack = was;
    }
    // Read back from the controls instead of copying `state`, so the next comparison starts from
    // what they really hold. Nothing is pushed here, as the stack itself is making this call.
    m_state = editState();
    m_edits.changed(m_state);
    if (m_context.edited)
        m_context.edited();
}

void EditablePage::endOneEdit()
{
    // Pairs may nest: only the outermost end, where the count returns to 0, records the edit.
    if (--m_oneEdit == 0)
        recordEdit(kNoMerge);
}

QWidget *EditablePage::makeUndoButtons(QWidget *tab)
{
    m_undoAction = new QAction(tab);
    m_undoAction->setObjectName(QStringLiteral("UndoEdit"));
    m_undoAction->setShortcut(QKeySequence::Undo);
    m_redoAction = new QAction(tab);
    m_redoAction->setObjectName(QStringLiteral("RedoEdit"));
    m_redoAction->setShortcuts(kRedoKeys);
    auto *row = new QWidget(tab);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QAction *action : {m_undoAction, m_redoAction}) {
        // Anywhere on the page; an open cell editor keeps its own Ctrl+Z.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut works only within widgets the action was added to; being the tab's child is
        // not enough.
        tab->addAction(action);
        auto *button = new QToolButton(row);
        button->setObjectName(QStringLiteral("btn") + action->objectName());
        button->setDefaultAction(action);
        // A click takes the focus, so an open editor commits what it holds first.
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
    }
    QObject::connect(m_undoAction, &QAction::triggered, m_undo.get(), &QUndoStack::undo);
    QObject::connect(m_redoAction, &QAction::triggered, m_undo.get(), &QUndoStack::redo);
    // With the action as context, the connection ends when the tab deletes the action.
    QObject::connect(m_undo.get(), &QUndoStack::canUndoChanged, m_undoAction, [this] { updateUndoActions(); });
    QObject::connect(m_undo.get(), &QUndoStack::canRedoChanged, m_undoAction, [this] { updateUndoActions(); });
    applyUndoTexts();
    updateUndoActions();
    return row;
}

void EditablePage::setUndoEnabled(bool enabled)
{
    m_undoEnabled = enabled;
    updateUndoActions();
}

void EditablePage::updateUndoActions()
{
    // Without makeUndoButtons there are no actions; m_undoEnabled still holds the value for when
    // they are made.
    if (!m_undoAction)
        return;
    m_undoAction->setEnabled(m_undoEnabled && m_undo->canUndo());
    m_redoAction->setEnabled(m_undoEnabled && m_undo->canRedo());
}

void EditablePage::applyUndoTexts()
{
    if (!m_undoAction)
        return;
    m_undoAction->setText(Text(TextId::UndoEdit));
    m_undoAction->setToolTip(WithKey(TextId::UndoEdit, m_undoAction->shortcut()));
    m_redoAction->setText(Text(TextId::RedoEdit));
    // Of the two redo keys, shortcut() gives the first, so the tip names Ctrl+Shift+Z.
    m_redoAction->setToolTip(WithKey(TextId::RedoEdit, m_redoAction->shortcut()));
}

void EditablePage::leaveUndoKeysToPage(QWidget *control)
{
    // One filter serves all the page's controls, as it holds no state.
    if (!m_keyFilter)
        m_keyFilter = std::make_unique<UndoKeyFilter>();
    control->installEventFilter(m_keyFilter.get());
}

// Remembers the earlier flag so that scopes can nest: when an inner one ends, the outer still
// holds off the change signals.
EditablePage::Showing::Showing(EditablePage &page)
    : m_page(page)
    , m_was(page.m_showing)
{
    page.m_showing = true;
}

EditablePage::Showing::~Showing() { m_page.m_showing = m_was; }

} // namespace tamers2
