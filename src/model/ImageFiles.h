// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/FileFailure.h"
#include "model/MemoryImage.h"

namespace tamers2 {

// Image files are raw image bytes: byte k of the file is image byte first + k.
// No header, no length, no checksum.
//
// Every load reads the file completely before touching the image: a failed
// load leaves the image exactly as it was. Every save goes through a
// temporary file beside the target that replaces it only when all bytes were
// written: a failed save leaves an existing file whole and creates no empty or
// short file. On failure, *failure (when given) says what failed and where.

// Loads image bytes first..first+count-1 from the first count bytes of a file.
// Returns false, touching nothing, when first < 0, count < 0 or first + count
// exceeds the image, when the file cannot be read, or when it holds fewer than
// count bytes. Longer files are accepted; the rest is ignored.
bool LoadImagePart(MemoryImage &image, const QString &fileName, int first, int count, FileFailure *failure = nullptr);

// Writes image bytes first..first+count-1 as a file of count bytes. Returns
// false without creating anything when the bounds are outside the image, and
// false when the file could not be written completely.
bool SaveImagePart(const MemoryImage &image, const QString &fileName, int first, int count,
                   FileFailure *failure = nullptr);

// The suffix of snapshot files, without the dot.
inline constexpr char kSnapshotSuffix[] = "bin";

// Loads a full snapshot: at least the low bank (2048 bytes) must be in the
// file; at most the first 34816 bytes are used, and image bytes beyond a
// shorter file become 0xFF. *loaded (when given) receives how many bytes
// came from the file.
bool LoadSnapshotFile(MemoryImage &image, const QString &fileName, FileFailure *failure = nullptr,
                      int *loaded = nullptr);

// Saves a full snapshot of `length` bytes from address 0: the bytes that came
// from the instrument or from a snapshot file (see SnapshotFileLength).
bool SaveSnapshotFile(const MemoryImage &image, const QString &fileName, int length, FileFailure *failure = nullptr);

// Writes bytes as the whole content of a file, with the same temporary-file
// rule. Shared by every save of the program. Every write, the final flush
// included, is checked before the target is replaced: a full disk or a file
// size limit fails the save (DiskFull) and leaves the old file whole. An existing target that is no regular file (a
// device, a FIFO) is refused.
bool SaveBytesToFile(const QByteArray &bytes, const QString &fileName, FileFailure *failure = nullptr);

// Reads at most maxBytes from the start of a file. Only a regular file is
// read: a device, a FIFO or a socket is refused before it is opened, so no
// read can block or go on without end. Shared by every load of the program.
bool ReadFileStart(const QString &fileName, qint64 maxBytes, QByteArray &bytes, FileFailure *failure = nullptr);

} // namespace tamers2
