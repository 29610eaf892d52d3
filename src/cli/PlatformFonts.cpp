// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PlatformFonts.h"

#include <QtGlobal>

#ifdef _WIN32
#include <QDir>
#include <QString>

#include <windows.h>
#endif

namespace tamers2::cli::platform {

#ifdef _WIN32

// Sets QT_QPA_FONTDIR to the Windows font folder, leaves a value already in the environment alone,
// and is empty on other systems.
void FindSystemFontsForPages()
{
    if (qEnvironmentVariableIsSet("QT_QPA_FONTDIR"))
        return;
    wchar_t folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    // Zero means the call failed, MAX_PATH or more a cut-off path; the variable then stays unset.
    if (length == 0 || length >= MAX_PATH)
        return;
    const QString fonts = QDir(QString::fromWCharArray(folder, int(length))).filePath(QStringLiteral("Fonts"));
    qputenv("QT_QPA_FONTDIR", QDir::toNativeSeparators(fonts).toLocal8Bit());
}

#else

void FindSystemFontsForPages() {}

#endif

} // namespace tamers2::cli::platform
