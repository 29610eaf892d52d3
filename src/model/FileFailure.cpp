// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/FileFailure.h"

#include <QDir>
#include <QFileInfo>

#include "texts/Texts.h"

#include <cerrno>

namespace tamers2 {

// Classifies file errors as a FileFailure and puts them into words. SuffixFailure and
// FileFailureOfErrno do the classifying; FileFailureSentence builds an English line,
// FileFailureDetail takes its wording from Text(), and FileFailureMessage sets a read or write
// heading above that detail. The kind decides which other fields are used: length and needed for
// sizes, suffix for a wrong suffix, content and line for a file of foreign content. Suffixes are
// compared without regard to case, and a match returns a default FileFailure.
FileFailure SuffixFailure(const QString &fileName, const QString &suffix)
{
    FileFailure failure;
    if (QFileInfo(fileName).suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
        failure.kind = FileFailureKind::WrongSuffix;
        failure.fileName = fileName;
        failure.suffix = suffix;
    }
    return failure;
}

FileFailureKind FileFailureOfErrno(int errnum, bool writing)
{
    switch (errnum) {
    case EACCES:
    case EPERM:
#ifdef EROFS
    // Guarded, like EDQUOT below, because not every platform defines it.
    case EROFS:
#endif
        return FileFailureKind::NoPermission;
    case ENOSPC:
    // A file size limit counts as a full disk here, which is why the sentence for DiskFull names
    // both.
    case EFBIG:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return FileFailureKind::DiskFull;
    case ENOENT:
    // A part of the path is not a folder, so nothing can exist under that name.
    case ENOTDIR:
        return FileFailureKind::NotFound;
    case EISDIR:
        return FileFailureKind::NotRegularFile;
    default:
        break;
    }
    // The direction picks the kind only for codes not listed above; for the others it shows in the
    // wording, through failure.writing.
    return writing ? FileFailureKind::WriteError : FileFailureKind::ReadError;
}

QString FileFailureSentence(const FileFailure &failure)
{
    const QString &name = failure.fileName;
    // Used by the kinds where opening, reading or writing failed; those about size or content
    // begin with the file name instead.
    const QString verb =
        failure.writing ? QStringLiteral("cannot write %1: ").arg(name) : QStringLiteral("cannot read %1: ").arg(name);
    // Empty without a system reason, so it can be appended unconditionally.
    const QString reason =
        failure.systemReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(failure.systemReason);
    switch (failure.kind) {
    case FileFailureKind::None:
        return {};
    case FileFailureKind::NotFound:
        // When writing, a missing file is no obstacle, so it is the folder that was not found.
        return verb + (failure.writing ? QStringLiteral("no such folder") : QStringLiteral("no such file"));
    case FileFailureKind::NotRegularFile:
        return verb + QStringLiteral("not a regular file");
    case FileFailureKind::NoPermission:
        return verb + QStringLiteral("permission denied") + reason;
    case FileFailureKind::DiskFull:
        return verb + QStringLiteral("the disk is full or the file size limit was reached; the old file is kept")
               + reason;
    case FileFailureKind::TooShort:
        // All three strings go in with one arg() call, so a %2 within a file name is not taken for
        // a marker.
        return QStringLiteral("%1 holds %2 bytes, at least %3 needed")
            .arg(name, QString::number(failure.length), QString::number(failure.needed));
    // Here `needed` carries the upper limit, whereas for TooShort it is the lower one.
    case FileFailureKind::TooLong:
        return QStringLiteral("%1 holds %2 bytes, at most %3 accepted")
            .arg(name, QString::number(failure.length), QString::number(failure.needed));
    case FileFailureKind::WrongSuffix:
        return QStringLiteral("%1: a .%2 file is needed").arg(name, failure.suffix);
    case FileFailureKind::NotWrittenByProgram:
        switch (failure.content) {
        case FileContent::Receipt:
            return QStringLiteral("%1 is no receipt template file: bytes 1..8 are not the template's printer "
                                  "prologue")
                .arg(name);
        case FileContent::Indicators:
            return QStringLiteral("%1 is no indicator settings file: it holds a value no indicator has").arg(name);
        case FileContent::MeasurementTable:
            // A line of 0 means that no particular line is to blame, and the shorter sentence
            // follows.
            if (failure.line > 0)
                return QStringLiteral("%1 is no measurement table saved by this program: line %2 is not one it writes")
                    .arg(name)
                    .arg(failure.line);
            return QStringLiteral("%1 is no measurement table saved by this program").arg(name);
        // Bytes has no format to name, so it leaves the inner switch for the general sentence
        // below.
        case FileContent::Bytes:
            break;
        }
        return QStringLiteral("%1 was not written by this program").arg(name);
    case FileFailureKind::NoArchive:
        return QStringLiteral("%1 holds no measurement archive; nothing was added to the history").arg(name);
    case FileFailureKind::ReadError:
    case FileFailureKind::WriteError:
        // The system's reason replaces the general words here, rather than following them in
        // brackets.
        return verb + (failure.systemReason.isEmpty() ? QStringLiteral("input/output error") : failure.systemReason);
    }
    // The switch has no default, so a compiler can warn when a new kind lacks a case; this return
    // serves only values outside the enum.
    return {};
}

QString FileFailureDetail(const FileFailure &failure)
{
    // On Windows this shows backslashes; FileFailureSentence leaves the name as it was given.
    const QString name = QDir::toNativeSeparators(failure.fileName);
    switch (failure.kind) {
    case FileFailureKind::None:
        return {};
    case FileFailureKind::NotFound:
        return Text(failure.writing ? TextId::FolderNotFoundDetail : TextId::FileNotFoundDetail).arg(name);
    case FileFailureKind::NotRegularFile:
        return Text(TextId::NotRegularFileDetail).arg(name);
    // Unlike the English sentence, this text does not carry systemReason, for this kind or the
    // others.
    case FileFailureKind::NoPermission:
        return Text(failure.writing ? TextId::NoWritePermissionDetail : TextId::NoReadPermissionDetail).arg(name);
    case FileFailureKind::DiskFull:
        return Text(TextId::DiskFullDetail).arg(name);
    case FileFailureKind::TooShort:
        return Text(TextId::FileTooShortDetail)
            .arg(name, Counted(failure.length, CountedNoun::Byte), Counted(failure.needed, CountedNoun::Byte));
    case FileFailureKind::TooLong:
        return Text(TextId::FileTooLongDetail)
            .arg(name, Counted(failure.length, CountedNoun::Byte), Counted(failure.needed, CountedNoun::Byte));
    case FileFailureKind::WrongSuffix:
        return Text(TextId::WrongFileSuffix).arg(name, failure.suffix);
    case FileFailureKind::NotWrittenByProgram:
        switch (failure.content) {
        case FileContent::Receipt:
            return Text(TextId::NotReceiptFile).arg(name);
        case FileContent::Indicators:
            return Text(TextId::NotIndicatorFile).arg(name);
        case FileContent::MeasurementTable:
            if (failure.line > 0)
                return Text(TextId::NotMeasurementTableLine).arg(name).arg(failure.line);
            return Text(TextId::NotMeasurementTable).arg(name);
        case FileContent::Bytes:
            break;
        }
        // Content without a text of its own gets the same words as a read error.
        return Text(TextId::FileReadFailedDetail).arg(name);
    case FileFailureKind::NoArchive:
        return Text(TextId::SnapshotWithoutArchive).arg(name);
    case FileFailureKind::ReadError:
        return Text(TextId::FileReadFailedDetail).arg(name);
    case FileFailureKind::WriteError:
        return Text(TextId::FileWriteFailedDetail).arg(name);
    }
    return {};
}

QString FileFailureMessage(const FileFailure &failure)
{
    // For kind None the detail is empty, which leaves the heading and a line break.
    return Text(failure.writing ? TextId::FileWriteError : TextId::FileReadError) + QLatin1Char('\n')
           + FileFailureDetail(failure);
}

} // namespace tamers2
