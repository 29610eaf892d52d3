// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ImageFiles.h"

#include "model/MemoryMap.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace tamers2 {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool inImage(int first, int count) { return first >= 0 && count >= 0 && first <= kImageSize - count; }

QString outsideImageText(int first, int count)
{
    // 64-bit sum: the bounds being reported may overflow an int.
    return QStringLiteral("bytes %1..%2 lie outside the memory image").arg(first).arg(qint64(first) + count - 1);
}

} // namespace

bool ReadFileStart(const QString &fileName, qint64 maxBytes, QByteArray &bytes, QString *error)
{
    // A device, a FIFO or a socket could block the open or never end.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        setError(error, QStringLiteral("cannot read %1: not a regular file").arg(fileName));
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

bool LoadImagePart(MemoryImage &image, const QString &fileName, int first, int count, QString *error)
{
    if (!inImage(first, count)) {
        setError(error, outsideImageText(first, count));
        return false;
    }
    QByteArray bytes;
    if (!ReadFileStart(fileName, count, bytes, error))
        return false;
    if (bytes.size() != count) {
        setError(error, QStringLiteral("%1 holds %2 bytes, %3 needed")
                            .arg(fileName, QString::number(bytes.size()), QString::number(count)));
        return false;
    }
    std::copy(bytes.cbegin(), bytes.cend(), image.begin() + first);
    return true;
}

bool SaveImagePart(const MemoryImage &image, const QString &fileName, int first, int count, QString *error)
{
    if (!inImage(first, count)) {
        setError(error, outsideImageText(first, count));
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(image.data()) + first, count);
    return SaveBytesToFile(bytes, fileName, error);
}

bool LoadSnapshotFile(MemoryImage &image, const QString &fileName, QString *error)
{
    QByteArray bytes;
    if (!ReadFileStart(fileName, kImageSize, bytes, error))
        return false;
    if (bytes.size() < kSnapshotMinLength) {
        setError(error, QStringLiteral("%1 holds %2 bytes, at least %3 needed")
                            .arg(fileName, QString::number(bytes.size()), QString::number(kSnapshotMinLength)));
        return false;
    }
    image.fill(0xFF);
    std::copy(bytes.cbegin(), bytes.cend(), image.begin());
    return true;
}

bool SaveSnapshotFile(const MemoryImage &image, const QString &fileName, QString *error)
{
    return SaveImagePart(image, fileName, 0, SnapshotFileLength(image), error);
}

bool SaveBytesToFile(const QByteArray &bytes, const QString &fileName, QString *error)
{
    // The temporary file would replace a device or a FIFO with a plain file.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile()) {
        setError(error, QStringLiteral("cannot write %1: not a regular file").arg(fileName));
        return false;
    }
    // Unbuffered: through Qt's write buffer, data smaller than the buffer
    // would reach the disk only at the final flush inside commit(), whose
    // failure commit() does not report (Qt 6.4): a full disk would replace
    // the file with an empty one. Written directly, every write is checked
    // here, before commit() may rename.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    // A write cut short (the disk filled up in its middle) says nothing;
    // the next one fails with the system's reason.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            setError(error, QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
            file.cancelWriting(); // the target stays; the destructor removes the temporary file
            return false;
        }
        written += count;
    }
    if (!file.flush()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    return true;
}

} // namespace tamers2
