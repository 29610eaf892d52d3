// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

class QWidget;

namespace tamers2 {

// Restores a window's geometry saved by QWidget::saveGeometry(), but only
// where the result lies within the screens: a window no larger than the
// screens' available area (taken together), at least partly on them, and
// not smaller than its minimum size. A damaged value could otherwise ask
// for a window of gigabytes. Anything else leaves the window at its default
// size and state, as for an empty value; returns false then.
bool RestoreWindowGeometry(QWidget &window, const QByteArray &geometry);

// The window of a first start: at least its preferred size, but no larger
// than its screen leaves room for beside the frame and title bar the window
// manager adds, and in the middle of that screen, so the title bar is on
// the screen wherever the manager would have put it.
void PlaceOnScreen(QWidget &window);

} // namespace tamers2
