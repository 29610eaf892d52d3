#pragma once

#include <QString>
#include <QStringList>

namespace tamers2 {

// Splits comma text back into its entries: entries are separated by commas,
// an entry in double quotes may hold commas and blanks, and a doubled double
// quote inside it stands for one. Blanks around unquoted entries are dropped.
QStringList SplitCommaText(const QString &text);

} // namespace tamers2
