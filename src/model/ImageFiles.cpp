#include "ImageFiles.h"

#include "MemoryMap.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace tamers2 {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool inImage(int first, int count)
{
    return first >= 0 && count >= 0 && first <= kImageSize - count;
}

QString outsideImageText(int first, int count)
{
    // 64-bit sum: the bounds being reported may overflow an int.
    return QStringLiteral("bytes %1..%2 lie outside the memory image").arg(first).arg(qint64(first) + count - 1);
}

// Reads at most maxBytes from the start of a file.
bool readFileStart(const QString &fileName, qint64 maxBytes, QByteArray &bytes, QString *error)
{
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

} // namespace

bool LoadImagePart(MemoryImage &image, const QString &fileName, int first, int count, QString *error)
{
    if (!inImage(first, count)) {
        setError(error, outsideImageText(first, count));
        return false;
    }
    QByteArray bytes;
    if (!readFileStart(fileName, count, bytes, error))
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
    if (!readFileStart(fileName, kImageSize, bytes, error))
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
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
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
