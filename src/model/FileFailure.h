// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// What went wrong with a file the program read or wrote. Decided where the
// file is touched; the window renders it in Russian, the tool in English.
enum class FileFailureKind {
    None,
    NotFound,            // loading: no such file; saving: no such folder
    NotRegularFile,      // a folder, a device, a FIFO or a socket
    NoPermission,        // the user may not read the file or write there (a read-only disk too)
    DiskFull,            // the disk is full, or a file size limit or quota was reached
    TooShort,            // the file holds fewer bytes than needed (length, needed)
    TooLong,             // the file holds more bytes than are accepted (length, needed = the limit)
    WrongSuffix,         // the name does not end in the suffix the page takes (suffix)
    NotWrittenByProgram, // content the program could not have written (content)
    NoArchive,           // a snapshot that holds no measurement archive, where records were wanted
    ReadError,           // reading failed for another reason (systemReason)
    WriteError,          // writing failed for another reason (systemReason)
};

// What the file was expected to hold, for NotWrittenByProgram.
enum class FileContent { Bytes, Receipt, Indicators, MeasurementTable };

struct FileFailure
{
    FileFailureKind kind = FileFailureKind::None;
    bool writing = false; // a save failed, not a load
    QString fileName;
    qint64 length = 0; // bytes the file holds (TooShort, TooLong)
    qint64 needed = 0; // bytes needed at least (TooShort) or accepted at most (TooLong)
    QString suffix;    // the suffix needed, without the dot (WrongSuffix)
    FileContent content = FileContent::Bytes;
    int line = 0;         // the first line that is not what the program writes (1 = the first); 0: the file as a whole
    QString systemReason; // the system's own words, English; shown by the tool only

    bool failed() const { return kind != FileFailureKind::None; }
};

// The kind a system error number stands for: NoPermission, DiskFull,
// NotFound, NotRegularFile, or else ReadError / WriteError as `writing` says.
FileFailureKind FileFailureOfErrno(int errnum, bool writing);

// The first check of every load that takes one kind of file: a failure of
// kind WrongSuffix, naming the file and `suffix` (without the dot), when the
// name does not end in that suffix (in any case); kind None otherwise.
FileFailure SuffixFailure(const QString &fileName, const QString &suffix);

// One English line for the tool, naming the file: "cannot read x.prn: it
// holds 5 bytes, at least 1038 needed". Empty for None.
QString FileFailureSentence(const FileFailure &failure);

// The failure in Russian, naming the file, with no system text. Empty for None.
QString FileFailureDetail(const FileFailure &failure);

// The window's box: "Ошибка чтения файла" or "Ошибка записи файла" and, on
// the next line, the detail.
QString FileFailureMessage(const FileFailure &failure);

} // namespace tamers2
