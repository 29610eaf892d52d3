// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/QtTextsFallback.h"

#include "texts/Texts.h"

#include <cstring>

namespace tamers2 {

namespace {

struct QtText
{
    const char *source;
    TextId text;
};

const QtText kFileIconProviderTexts[] = {
    {"Folder", TextId::QtFolder},   {"File Folder", TextId::QtFileFolder}, {"File", TextId::QtFile},
    {"Drive", TextId::QtDrive},     {"Shortcut", TextId::QtShortcut},      {"Alias", TextId::QtAlias},
    {"Unknown", TextId::QtUnknown},
};

// An unset variable arrives here as an empty value; the "C." prefix also takes in "C.UTF-8".
bool NamesNoLocale(const QByteArray &value)
{
    return value.isEmpty() || value == "C" || value == "POSIX" || value.startsWith("C.");
}

} // namespace

QString QtTextsFallback::translate(const char *context, const char *sourceText, const char *, int) const
{
    // The null checks come first because strcmp needs two real strings.
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    for (const QtText &entry : kFileIconProviderTexts) {
        if (std::strcmp(sourceText, entry.source) == 0)
            return Text(entry.text);
    }
    // A null string, unlike a translated one, makes Qt go on to the next installed translator.
    return {};
}

void PreferRussianTimeWhereUnset()
{
    // LANG=en_US.UTF-8 with LC_TIME unset therefore changes nothing, while LANG=C.UTF-8 gets the
    // Russian dates.
    if (qEnvironmentVariableIsEmpty("LC_ALL") && NamesNoLocale(qgetenv("LC_TIME")) && NamesNoLocale(qgetenv("LANG")))
        qputenv("LC_TIME", "ru_RU.UTF-8");
}

} // namespace tamers2
