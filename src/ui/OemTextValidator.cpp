#include "OemTextValidator.h"

#include "CodePages.h"

namespace tamers2 {

QValidator::State OemTextValidator::validate(QString &input, int &) const
{
    return FitsOem(input) ? Acceptable : Invalid;
}

} // namespace tamers2
