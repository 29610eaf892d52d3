// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeyEvent>

namespace tamers2 {

// Tab or Shift+Tab without Ctrl or Alt: the keys that move the focus to the
// next or previous control (Ctrl+Tab changes the page).
inline bool LeavesTheGrid(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

} // namespace tamers2
