// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/Backups.h"
#include "model/MemoryImage.h"

#include "cli/CommandLine.h"
#include "cli/Outcome.h"

#include <optional>
#include <vector>

namespace tamers2::cli {

class DeviceSession;

// The commands that talk to an instrument. Each asks for the version code
// first and acts by the same gates as the window's buttons.

// Version code, program version text and clock, one "name: value" line each.
Outcome ShowInfo(DeviceSession &session);

// Prints the instrument clock, or sets it from the computer's clock.
Outcome ShowClock(DeviceSession &session);
Outcome SetClock(DeviceSession &session);

// Reads the full snapshot range for the version code and saves it as a snapshot file.
Outcome TakeSnapshot(DeviceSession &session, const QString &binFile);

// Reads a page's range and saves it as the window's save command would.
Outcome ReadPage(DeviceSession &session, Page page, const QString &file);

// Loads a page's file (receipt .prn, indicators .ind) into the page's bytes of
// the image as the window's open command does; a file of another suffix or
// one that cannot be read fails with the image untouched.
Outcome LoadPageFile(MemoryImage &image, Page page, const QString &file);

// How every write to an instrument goes.
struct WriteOptions
{
    bool verify = true;   // read the range back and fail where the instrument holds another byte
    BackupFolder backups; // where what the range held before is kept
};

// Loads a page file as the window's open command would and writes it as
// WritePageFrom does.
Outcome WritePage(DeviceSession &session, Page page, const QString &file, const WriteOptions &options);

// Writes the page's range as `source` holds it, encoded for the instrument's
// version code: refused, with nothing sent, where the encoding would change a
// byte of it (`sourceName` says whose). Before the write, what the instrument
// holds there is kept in options.backups (read first unless the instrument's
// session knows what it holds there, InstrumentSession::instrumentHolds);
// with nothing written when it cannot be.
Outcome WritePageFrom(DeviceSession &session, Page page, const MemoryImage &source, const QString &sourceName,
                      const WriteOptions &options);

// Reads a file to restore from (.bin, .prn, .ind) into `source`, its pages
// cut to `pages` unless empty; fails, with `source` untouched, when the file
// cannot be loaded or holds one of `pages` not.
Outcome LoadRestorePages(const QString &file, const std::vector<Page> &pages, RestoreSource &source);

// Writes pages of a snapshot (.bin) or a backup (.prn, .ind) back to the
// instrument, each as WritePageFrom does: `pages`, or every page the file
// holds when empty; then with `setClock` sets the clock. A page the file does
// not hold fails the command before anything is sent; the first page that
// fails ends it.
Outcome Restore(DeviceSession &session, const QString &file, const std::vector<Page> &pages, bool setClock,
                const WriteOptions &options);

// One TAB-separated line per backup, newest first: time, number, port,
// version code, page, file.
Outcome ListBackups(const BackupFolder &folder, std::optional<quint16> device);

} // namespace tamers2::cli
