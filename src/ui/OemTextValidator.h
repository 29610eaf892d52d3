// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

namespace tamers2 {

// Accepts only text whose every character code page 866 can hold, so no
// receipt character turns into '?' inside the instrument unseen.
class OemTextValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override;

    // The first character of `text` that code page 866 cannot hold; empty
    // when every one fits.
    static QString FirstUnfitting(const QString &text);

signals:
    // A typed or pasted text was refused for this character.
    void refused(const QString &character) const;
};

} // namespace tamers2
