// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// The file the window's settings live in, for the application's organisation
// and name: ~/.config/tamers2/tamers2.conf (XDG_CONFIG_HOME honoured). Empty
// on Windows, where they live in the registry and no file is read.
QString SettingsFilePath();

} // namespace tamers2
