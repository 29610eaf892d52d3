// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"

#include "texts/Texts.h"

#include <QApplication>
#include <QDirIterator>
#include <QMessageBox>

namespace tamers2 {

QIcon AppIcon()
{
    // Every size rendered at build time, one folder each.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs);
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/tamers2.png"));
    return icon;
}

void ShowAboutBox(QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(Text(TextId::AboutProgram));
    box.setIconPixmap(AppIcon().pixmap(64, 64));
    box.setText(QStringLiteral("<b>%1</b><br>%2 %3")
                    .arg(Text(TextId::WindowCaption).toHtmlEscaped(), Text(TextId::AboutVersion),
                         QApplication::applicationVersion().toHtmlEscaped()));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace tamers2
