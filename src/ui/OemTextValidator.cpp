// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OemTextValidator.h"

#include "texts/CodePages.h"

namespace tamers2 {

QValidator::State OemTextValidator::validate(QString &input, int &) const
{
    if (FitsOem(input))
        return Acceptable;
    emit refused(FirstUnfitting(input));
    return Invalid;
}

QString OemTextValidator::FirstUnfitting(const QString &text)
{
    // By code point, so a character outside the basic plane is named whole.
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (!FitsOem(character))
            return character;
    }
    return {};
}

} // namespace tamers2
