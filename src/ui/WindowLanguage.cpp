// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace tamers2 {

// Settles which language a run uses and loads the translators for it. RunLanguage takes the first
// choice that is given and falls back on SystemLanguage; install then loads what that language
// needs and sets the texts' language only once nothing can fail. Russian needs no tamers2
// translation file, which is why a failed search for another language ends there.
TextLanguage SystemLanguage(const QLocale &system)
{
    // The language of the system's messages (LANGUAGE, LC_MESSAGES, LANG; on
    // Windows its display language), which may differ from its regional formats.
    const QLocale::Language spoken = QLocale(system.uiLanguages().value(0, system.name())).language();
    return spoken == QLocale::Russian || spoken == QLocale::C ? TextLanguage::Russian : TextLanguage::English;
}

std::optional<TextLanguage> LanguageNamed(const QString &code)
{
    // The match is exact, so "RU" or "ru_RU" gives nullopt.
    for (const TextLanguage language : {TextLanguage::Russian, TextLanguage::English}) {
        if (code == LanguageCode(language))
            return language;
    }
    return std::nullopt;
}

QString LanguageCode(TextLanguage language)
{
    switch (language) {
    case TextLanguage::Russian:
        return QStringLiteral("ru");
    case TextLanguage::English:
        return QStringLiteral("en");
    }
    return {};
}

TextLanguage RunLanguage(std::optional<TextLanguage> commandLine, std::optional<TextLanguage> chosen,
                         const QLocale &system)
{
    if (commandLine)
        return *commandLine;
    if (chosen)
        return *chosen;
    return SystemLanguage(system);
}

QStringList TranslationFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            QDir::cleanPath(program.filePath(QStringLiteral("../share/tamers2/translations")))};
}

bool WindowTranslations::install(TextLanguage language, const QStringList &folders)
{
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    switch (language) {
    case TextLanguage::Russian:
        // Debian's qt6-translations-l10n; beside the program on Windows (qt.conf).
        if (m_qt.load(QStringLiteral("qtbase_ru"), qtFolder))
            QCoreApplication::installTranslator(&m_qt);
        // Qt asks the translator installed last first, so this one comes before qtbase_ru, and it
        // is installed even when that file did not load.
        QCoreApplication::installTranslator(&m_qtFallback);
        SetTextLanguage(language);
        return true;
    case TextLanguage::English:
        break;
    }
    const QString name = QStringLiteral("tamers2_") + LanguageCode(language);
    for (const QString &folder : folders) {
        if (m_texts.load(name, folder)) {
            QCoreApplication::installTranslator(&m_texts);
            SetTextLanguage(language);
            return true;
        }
    }
    // Recurses once at most: the Russian branch searches no folder and returns. The caller still
    // gets false, as its own language was not installed.
    install(TextLanguage::Russian, folders);
    return false;
}

} // namespace tamers2
