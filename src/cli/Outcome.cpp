// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Outcome.h"

#include "app/PageWriteCheck.h"

namespace tamers2::cli {

// Wraps typed failures of a file, an instrument version or an encoder in failed outcomes with exit
// status 1, so callers return one result type with its sentence ready.
Outcome FileFailed(const FileFailure &failure) { return Outcome::failed(FileFailureSentence(failure)); }

Outcome VersionRefused(quint8 versionCode) { return Outcome::failed(VersionRefusedEnglish(versionCode)); }

Outcome EncoderRefused(const EncodeResult &result, const QString &where, quint8 versionCode)
{
    return Outcome::failed(EncoderRefusedEnglish(result, where, versionCode));
}

} // namespace tamers2::cli
