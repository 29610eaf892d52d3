#include "ui/AboutBox.h"

#include "texts/Texts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace tamers2 {

QIcon AppIcon()
{
    QSvgRenderer svg(QStringLiteral(":/tamers2.svg"));
    QIcon icon;
    if (!svg.isValid())
        return icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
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
