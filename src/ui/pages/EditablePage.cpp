// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/EditablePage.h"

#include <QObject>

namespace tamers2 {

// Turns control signals into edit state and a callback to the window, except while a Showing
// object lives.
EditablePage::EditablePage(const PageContext &context)
    : m_context(context)
{
}

EditablePage::~EditablePage()
{
    for (const QMetaObject::Connection &connection : m_watches)
        QObject::disconnect(connection);
}

void EditablePage::controlsChanged()
{
    if (m_showing)
        return;
    // Updated before the callback, so that the window finds isDirty() current.
    m_edits.changed(editState());
    if (m_context.edited)
        m_context.edited();
}

EditablePage::Showing::Showing(EditablePage &page)
    : m_page(page)
    , m_was(page.m_showing)
{
    page.m_showing = true;
}

// The earlier value is put back, so an inner Showing does not end an outer one.
EditablePage::Showing::~Showing() { m_page.m_showing = m_was; }

} // namespace tamers2
