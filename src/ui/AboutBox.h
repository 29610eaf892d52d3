// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

class QWidget;

namespace tamers2 {

// The program's own icon, rendered from data/tamers2.svg at build time at
// the sizes window managers ask for.
QIcon AppIcon();

// "О программе": the caption, the program's version and its icon.
void ShowAboutBox(QWidget *parent);

} // namespace tamers2
