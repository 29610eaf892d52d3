// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Outcome.h"

namespace tamers2::cli {

// Builds the failures of refused commands, each with exit status kExitFailed. The TextId overload
// looks its text up and passes it on to the string overload, which does the formatting.
QString WithOperatorText(const QString &english, TextId id) { return WithOperatorText(english, Text(id)); }

QString WithOperatorText(const QString &english, const QString &operatorText)
{
    // Both values go in with one arg() call, so a "%2" inside the English text stays as it is.
    return QStringLiteral("%1 (%2)").arg(english, operatorText);
}

Outcome VersionRefused(quint8 versionCode)
{
    return Outcome::failed(WithOperatorText(
        QStringLiteral("the instrument's version code %1 does not allow this command").arg(versionCode),
        TextId::VersionNotSupported));
}

Outcome EncoderRefused(const EncodeResult &result, const QString &where, quint8 versionCode)
{
    return Outcome::failed(
        WithOperatorText(QStringLiteral("%1 refused for version code %2").arg(where).arg(versionCode), result.message));
}

} // namespace tamers2::cli
