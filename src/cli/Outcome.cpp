// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Outcome.h"

namespace tamers2::cli {

Outcome FileFailed(const FileFailure &failure) { return Outcome::failed(FileFailureSentence(failure)); }

Outcome VersionRefused(quint8 versionCode)
{
    return Outcome::failed(
        QStringLiteral("the instrument's version code %1 does not allow this command").arg(versionCode));
}

Outcome EncoderRefused(const EncodeResult &result, const QString &where, quint8 versionCode)
{
    return Outcome::failed(
        QStringLiteral("%1 refused for version code %2: %3").arg(where).arg(versionCode).arg(result.english));
}

} // namespace tamers2::cli
