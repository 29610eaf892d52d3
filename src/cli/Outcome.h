// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/EncodeResult.h"
#include "model/FileFailure.h"

namespace tamers2::cli {

// Exit statuses of the tool.
constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1; // refused or failed operation: no answer, version, gate, file
constexpr int kExitUsage = 2;  // the command line itself is wrong

// How a command ended: the exit status and, on failure, the one line that
// goes to standard error.
struct Outcome
{
    int exitCode = kExitSuccess;
    QString error;

    static Outcome success() { return {}; }
    static Outcome failed(const QString &message) { return {kExitFailed, message}; }
    static Outcome usage(const QString &message) { return {kExitUsage, message}; }
    bool ok() const { return exitCode == kExitSuccess; }
};

// A failed load or save: the English sentence naming the file.
Outcome FileFailed(const FileFailure &failure);

// The refusal of a command by the instrument's version code.
Outcome VersionRefused(quint8 versionCode);

// The refusal of an encoder; `where` names the refused row or list.
Outcome EncoderRefused(const EncodeResult &result, const QString &where, quint8 versionCode);

} // namespace tamers2::cli
