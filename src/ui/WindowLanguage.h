// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "texts/Texts.h"

#include "ui/QtTextsFallback.h"

#include <optional>

namespace tamers2 {

// The language a system's own calls for, by the language of its messages:
// Russian where that is Russian or the system names no language at all (C,
// POSIX), English otherwise.
TextLanguage SystemLanguage(const QLocale &system = QLocale::system());

// "ru" and "en", as --language and the settings write them; nullopt for any other.
std::optional<TextLanguage> LanguageNamed(const QString &code);
QString LanguageCode(TextLanguage language);

// The language of this run: --language when given, else the one chosen in
// the settings, else the system's.
TextLanguage RunLanguage(std::optional<TextLanguage> commandLine, std::optional<TextLanguage> chosen,
                         const QLocale &system = QLocale::system());

// Where the window's translations (tamers2_<code>.qm) are looked for, in
// order: translations/ beside the program (the Windows folder, the build
// tree), then ../share/tamers2/translations from it (an installation).
QStringList TranslationFolders();

// The translations of one run, installed into the application: the
// window's texts (from TranslationFolders) and Qt's own (qtbase_ru from
// Qt's translations folder, with QtTextsFallback, for Russian; Qt's texts
// are English already). Keep it alive as long as the application.
class WindowTranslations
{
public:
    WindowTranslations() = default;
    WindowTranslations(const WindowTranslations &) = delete;
    WindowTranslations &operator=(const WindowTranslations &) = delete;

    // Installs what `language` needs and makes it the texts' language. False,
    // with the window staying Russian, when its translation is not found in
    // `folders` (or cannot be read).
    bool install(TextLanguage language, const QStringList &folders = TranslationFolders());

private:
    QTranslator m_texts;
    QTranslator m_qt;
    QtTextsFallback m_qtFallback;
};

} // namespace tamers2
