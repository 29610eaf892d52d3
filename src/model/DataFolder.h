// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// The program's data folder, the window's and the tool's alike
// (QStandardPaths::AppDataLocation under the window's names:
// ~/.local/share/tamers2/tamers2 on Linux), or in a portable folder its
// "data" beside the program. Not created.
QString ProgramDataFolder();

// The file whose presence beside the program makes its folder portable: the
// window's settings are then kept in it, and everything else under "data"
// there, so nothing goes to the registry or the user's profile.
inline constexpr char kPortableMarker[] = "portable.ini";

// The folder of the running program (QCoreApplication::applicationDirPath())
// when kPortableMarker stands there as a file; empty otherwise.
QString PortableFolder();
// The same rule for any folder, so it can be tried without moving the program.
QString PortableFolder(const QString &programFolder);

} // namespace tamers2
