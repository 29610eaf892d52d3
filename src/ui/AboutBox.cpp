// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AboutBox.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

#include "texts/Texts.h"

namespace tamers2 {

// Lists the folders directly under the resource path and registers the PNG in each, so a new size
// needs only another folder. The icon then picks the best match for a requested size.
QIcon AppIcon()
{
    // Every size rendered at build time, one folder each.
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs);
    while (sizes.hasNext())
        icon.addFile(sizes.next() + QStringLiteral("/tamers2.png"));
    return icon;
}

// Prefers a licence file installed with the program, beside the executable or in the share folder,
// and falls back to the public web page, so the link has a target in either case.
QUrl LicenseTextsUrl()
{
    const QString dir = QApplication::applicationDirPath();
    for (const QString &candidate :
         {dir + QStringLiteral("/LICENSE.txt"), dir + QStringLiteral("/../share/doc/tamers2/copyright")}) {
        const QFileInfo file(candidate);
        if (file.isFile())
            return QUrl::fromLocalFile(file.canonicalFilePath());
    }
    return QUrl(QStringLiteral("https://www.gnu.org/licenses/gpl-3.0.html"));
}

void ShowAboutBox(QWidget *parent)
{
    QMessageBox box(parent);
    box.setWindowTitle(Text(TextId::AboutProgram));
    box.setIconPixmap(AppIcon().pixmap(64, 64));
    box.setTextFormat(Qt::RichText);
    // The box renders rich text, so inserted values are HTML-escaped to keep characters such as &
    // or < literal. One arg call fills all seven places in a single pass.
    box.setText(QStringLiteral("<b>%1</b><br>%2 %3<br><br>%4<br>%5<br><a href=\"%6\">%7</a>")
                    .arg(Text(TextId::WindowCaption).toHtmlEscaped(), Text(TextId::AboutVersion),
                         QApplication::applicationVersion().toHtmlEscaped(), Text(TextId::AboutLicense),
                         Text(TextId::AboutQt).arg(QString::fromLatin1(qVersion())).toHtmlEscaped(),
                         LicenseTextsUrl().toString(QUrl::FullyEncoded).toHtmlEscaped(),
                         Text(TextId::AboutLicenseTexts)));
    box.setTextInteractionFlags(Qt::TextBrowserInteraction);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace tamers2
