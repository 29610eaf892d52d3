// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PageWriteCheck.h"

#include "texts/Quoting.h"

#include "model/PageSpecs.h"

#include <algorithm>

namespace tamers2 {

// Decides whether a page's bytes can go to an instrument of a given version code unchanged, and
// words the refusal when they cannot. The check copies the page into the target, then asks the
// version plan, the encoder and a byte comparison, in that order. The first to object sets the
// refusal and fills the fields that belong to it. WriteRefusalEnglish later picks its sentence by
// that refusal and reads just those fields.
PageWriteCheck CheckPageWrite(MemoryImage &target, Page page, const MemoryImage &source, quint8 versionCode)
{
    PageWriteCheck check;
    // The page must be one that can be written: its write description is dereferenced here.
    const PageWrite &write = *SpecOf(page).write;
    // The range's last address is inclusive, hence the + 1: 10..19 copies ten bytes.
    std::copy(source.begin() + write.range.first, source.begin() + write.range.last + 1,
              target.begin() + write.range.first);
    check.plan = PlanWrite(versionCode, page);
    if (check.plan.action != GateAction::Proceed) {
        check.refusal = WriteRefusal::Version;
        return check;
    }
    check.encoded = write.reencode(target, versionCode);
    if (!check.encoded) {
        check.refusal = WriteRefusal::Encoder;
        // An encoder row of 2 with a row base of 1 is named as 3.
        check.refusedAt = QString::fromLatin1(write.refusedAt).arg(check.encoded.row + write.refusedRowBase);
        return check;
    }
    // The page is written as it stands or not at all: what the encoder makes
    // of it must be the source's own bytes.
    if (const auto differs = FirstMismatch(check.plan.range, source, target)) {
        check.refusal = WriteRefusal::NotAsItStands;
        check.differs = *differs;
    }
    return check;
}

QString VersionRefusedEnglish(quint8 versionCode)
{
    return QStringLiteral("the instrument's version code %1 does not allow this command").arg(versionCode);
}

QString EncoderRefusedEnglish(const EncodeResult &result, const QString &where, quint8 versionCode)
{
    return QStringLiteral("%1 refused for version code %2: %3").arg(where).arg(versionCode).arg(result.english);
}

QString WriteRefusalEnglish(const PageWriteCheck &check, const QString &sourceName, quint8 versionCode)
{
    switch (check.refusal) {
    case WriteRefusal::None:
        return {};
    case WriteRefusal::Version:
        return VersionRefusedEnglish(versionCode);
    case WriteRefusal::Encoder:
        return EncoderRefusedEnglish(check.encoded, check.refusedAt, versionCode);
    case WriteRefusal::NotAsItStands:
        // Both bytes print as two hex digits, so 10 shows as 0x0a.
        return QStringLiteral("%1 would not be written as it stands (byte %2 would be 0x%3, the file holds 0x%4); "
                              "nothing written")
            .arg(sourceName)
            .arg(check.differs.address)
            .arg(check.differs.found, 2, 16, QLatin1Char('0'))
            .arg(check.differs.expected, 2, 16, QLatin1Char('0'));
    }
    // Reached only by a value outside the enum, as the switch returns for each listed refusal.
    return {};
}

QString BackupNotReadEnglish(const QString &failure) { return QStringLiteral("%1; nothing written").arg(failure); }

QString BackupNotKeptEnglish(const FileFailure &failure)
{
    return QStringLiteral("the backup could not be kept: %1; nothing written").arg(FileFailureSentence(failure));
}

QString WriteFailedEnglish(const QString &failure, const QString &backupFile)
{
    return QStringLiteral("%1; what it held before is kept in %2").arg(failure, EscapeControls(backupFile));
}

} // namespace tamers2
