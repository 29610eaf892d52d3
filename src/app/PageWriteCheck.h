// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/ByteMismatch.h"
#include "model/DeviceGates.h"
#include "model/EncodeResult.h"
#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/Page.h"

namespace tamers2 {

// Why a page may not go to an instrument of a version code as it stands.
enum class WriteRefusal {
    None,
    Version,       // the version code allows no write of the page
    Encoder,       // the page's encoder refuses a row or value for that version code
    NotAsItStands, // the encoding would change a byte of what is to be written
};

struct PageWriteCheck
{
    WriteRefusal refusal = WriteRefusal::None;
    WritePlan plan;
    EncodeResult encoded; // Encoder: the encoder's words (Russian and English), its row
    QString refusedAt;    // Encoder: the refused row or list, in the tool's words ("receipt row 3")
    ByteMismatch differs; // NotAsItStands: the first byte that would change
    explicit operator bool() const { return refusal == WriteRefusal::None; }
};

// Puts the page's bytes of `source` into `target` and checks that they go to
// an instrument of `versionCode` exactly as they stand: its version gate, its
// encoder for that code, and every byte left as the source holds it. `target`
// then holds what would be sent (encoded), whatever the answer.
PageWriteCheck CheckPageWrite(MemoryImage &target, Page page, const MemoryImage &source, quint8 versionCode);

// The tool's words for a refusal; `sourceName` (quoted) names whose bytes they were.
QString VersionRefusedEnglish(quint8 versionCode);
QString EncoderRefusedEnglish(const EncodeResult &result, const QString &where, quint8 versionCode);
QString WriteRefusalEnglish(const PageWriteCheck &check, const QString &sourceName, quint8 versionCode);
// The backup before a write could not be read (`failure`: why) or kept.
QString BackupNotReadEnglish(const QString &failure);
QString BackupNotKeptEnglish(const FileFailure &failure);
// A write failed after its backup was kept in `backupFile`.
QString WriteFailedEnglish(const QString &failure, const QString &backupFile);

} // namespace tamers2
