// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTranslator>

namespace tamers2 {

// Russian for the few texts of Qt's own dialogs that Debian's Qt catalogue
// (qtbase_ru) lacks: the type column of the file dialogs ("Folder", "File").
// Installed after that catalogue, so it is asked first; it answers nothing
// for every other text.
class QtTextsFallback final : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Qt's file dialogs show dates in the system's time format, which on Unix
// comes from LC_ALL, LC_TIME or LANG: when LC_ALL is unset and neither of the
// others names a locale (C, POSIX or unset), LC_TIME is set to Russian before
// Qt reads it, as the window's own locale is. LC_ALL set by the user is kept.
// Call before the application object is made.
void PreferRussianTimeWhereUnset();

} // namespace tamers2
