// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// The file the window's settings live in, for the application's organisation
// and name: ~/.config/tamers2/tamers2.conf (XDG_CONFIG_HOME honoured), or the
// marker portable.ini itself when it stands beside the program (see
// PortableFolder). Empty on Windows outside a portable folder, where they
// live in the registry and no file is read.
QString SettingsFilePath();

} // namespace tamers2
