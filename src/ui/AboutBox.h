// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

class QUrl;
class QWidget;

namespace tamers2 {

// The program's own icon, rendered from data/tamers2.svg at build time at
// the sizes window managers ask for.
QIcon AppIcon();

// Where the licence texts are, as a link: the ones installed with the
// program (beside it on Windows, its doc folder on Linux), or the GPL's own
// page when neither is there.
QUrl LicenseTextsUrl();

// "О программе": the caption, the program's version and its icon, its
// licence, Qt's version and licence, and a link to the licence texts.
void ShowAboutBox(QWidget *parent);

} // namespace tamers2
