// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "model/MemoryMap.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace tamers2 {

namespace {

void setFailure(FileFailure *failure, FileFailure value)
{
    if (failure)
        *failure = std::move(value);
}

FileFailure failureOf(FileFailureKind kind, const QString &fileName, bool writing, const QString &reason = {})
{
    FileFailure failure;
    failure.kind = kind;
    failure.fileName = fileName;
    failure.writing = writing;
    failure.systemReason = reason;
    return failure;
}

bool inImage(int first, int count) { return first >= 0 && count >= 0 && first <= kImageSize - count; }

FileFailure outsideImage(const QString &fileName, int first, int count, bool writing)
{
    // 64-bit sum: the bounds being reported may overflow an int.
    return failureOf(
        writing ? FileFailureKind::WriteError : FileFailureKind::ReadError, fileName, writing,
        QStringLiteral("bytes %1..%2 lie outside the memory image").arg(first).arg(qint64(first) + count - 1));
}

FileFailure tooShort(const QString &fileName, qint64 length, qint64 needed)
{
    FileFailure failure = failureOf(FileFailureKind::TooShort, fileName, false);
    failure.length = length;
    failure.needed = needed;
    return failure;
}

// What a failed open or write means, from the system's error number, which
// Qt leaves as the failed call set it.
FileFailure systemFailure(const QString &fileName, bool writing, int errnum, const QString &reason)
{
    return failureOf(FileFailureOfErrno(errnum, writing), fileName, writing, reason);
}

} // namespace

bool ReadFileStart(const QString &fileName, qint64 maxBytes, QByteArray &bytes, FileFailure *failure)
{
    // A device, a FIFO or a socket could block the open or never end.
    const QFileInfo info(fileName);
    if (!info.exists()) {
        setFailure(failure, failureOf(FileFailureKind::NotFound, fileName, false));
        return false;
    }
    if (!info.isFile()) {
        setFailure(failure, failureOf(FileFailureKind::NotRegularFile, fileName, false));
        return false;
    }
    QFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        setFailure(failure, systemFailure(fileName, false, errno, file.errorString()));
        return false;
    }
    bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        setFailure(failure, failureOf(FileFailureKind::ReadError, fileName, false, file.errorString()));
        return false;
    }
    return true;
}

bool LoadImagePart(MemoryImage &image, const QString &fileName, int first, int count, FileFailure *failure)
{
    if (!inImage(first, count)) {
        setFailure(failure, outsideImage(fileName, first, count, false));
        return false;
    }
    QByteArray bytes;
    if (!ReadFileStart(fileName, count, bytes, failure))
        return false;
    if (bytes.size() != count) {
        setFailure(failure, tooShort(fileName, bytes.size(), count));
        return false;
    }
    std::copy(bytes.cbegin(), bytes.cend(), image.begin() + first);
    return true;
}

bool SaveImagePart(const MemoryImage &image, const QString &fileName, int first, int count, FileFailure *failure)
{
    if (!inImage(first, count)) {
        setFailure(failure, outsideImage(fileName, first, count, true));
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()) + first, count);
    return SaveBytesToFile(bytes, fileName, failure);
}

bool LoadSnapshotFile(MemoryImage &image, const QString &fileName, FileFailure *failure, int *loaded)
{
    QByteArray bytes;
    if (!ReadFileStart(fileName, kImageSize, bytes, failure))
        return false;
    if (bytes.size() < kSnapshotMinLength) {
        setFailure(failure, tooShort(fileName, bytes.size(), kSnapshotMinLength));
        return false;
    }
    image.fill(0xFF);
    std::copy(bytes.cbegin(), bytes.cend(), image.begin());
    if (loaded)
        *loaded = int(bytes.size());
    return true;
}

bool SaveSnapshotFile(const MemoryImage &image, const QString &fileName, int length, FileFailure *failure)
{
    return SaveImagePart(image, fileName, 0, length, failure);
}

bool SaveBytesToFile(const QByteArray &bytes, const QString &fileName, FileFailure *failure)
{
    // The temporary file would replace a device or a FIFO with a plain file.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile()) {
        setFailure(failure, failureOf(FileFailureKind::NotRegularFile, fileName, true));
        return false;
    }
    if (!target.absoluteDir().exists()) {
        setFailure(failure, failureOf(FileFailureKind::NotFound, fileName, true));
        return false;
    }
    // Unbuffered: through Qt's write buffer, data smaller than the buffer
    // would reach the disk only at the final flush inside commit(), whose
    // failure commit() does not report (Qt 6.4): a full disk would replace
    // the file with an empty one. Written directly, every write is checked
    // here, before commit() may rename.
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setFailure(failure, systemFailure(fileName, true, errno, file.errorString()));
        return false;
    }
    // A write cut short (the disk filled up in its middle) says nothing;
    // the next one fails with the system's reason.
    for (qint64 written = 0; written < bytes.size();) {
        errno = 0;
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            setFailure(failure, systemFailure(fileName, true, errno, file.errorString()));
            file.cancelWriting(); // the target stays; the destructor removes the temporary file
            return false;
        }
        written += count;
    }
    errno = 0;
    if (!file.flush()) {
        setFailure(failure, systemFailure(fileName, true, errno, file.errorString()));
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        setFailure(failure, systemFailure(fileName, true, errno, file.errorString()));
        return false;
    }
    return true;
}

} // namespace tamers2
