// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tamers2 {

// Port names as one comma-separated text: sorted case-insensitively (COM10
// before COM2), names equal but for case kept once, empty names dropped. A
// name with a blank, a control character, a comma or a double quote is put
// in double quotes, its inner double quotes doubled.
QString ComPortListText(const QStringList &names);

// The names back from such a text: entries separated by commas, an entry in
// double quotes may hold commas and blanks, and a doubled double quote inside
// it stands for one. Blanks around unquoted entries and empty entries are
// dropped.
QStringList SplitComPortList(const QString &text);

} // namespace tamers2
