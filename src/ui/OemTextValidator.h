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
};

} // namespace tamers2
