// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// The program's data folder, the window's and the tool's alike
// (QStandardPaths::AppDataLocation under the window's names:
// ~/.local/share/tamers2/tamers2 on Linux). Not created.
QString ProgramDataFolder();

} // namespace tamers2
