// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SnapshotName.h"

#include <QFileInfo>

#include "texts/Texts.h"

namespace tamers2 {

// Makes a snapshot's proposed file name from its number and moment, and the window title from the
// path of the file shown.
QString ProposedSnapshotName(int deviceNumber, const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    // arg() fills the lowest placeholder left, so the calls must keep the order of the format.
    return QStringLiteral("%1_%2-%3-%4_%5-%6")
        .arg(deviceNumber)
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute());
}

QString SnapshotWindowTitle(const QString &fileName)
{
    const QString caption = Text(TextId::WindowCaption);
    if (fileName.isEmpty())
        return caption;
    return caption + QStringLiteral(" — ") + Text(TextId::SnapshotShown) + QLatin1Char(' ')
           + QFileInfo(fileName).fileName();
}

} // namespace tamers2
