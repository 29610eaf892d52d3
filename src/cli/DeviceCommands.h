// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/MemoryImage.h"

#include "cli/CommandLine.h"
#include "cli/Outcome.h"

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

// Loads a page file as the window's open command would, encodes it for the
// instrument's version code and writes the page's range; with `verify`, reads
// it back and fails where the instrument holds another byte. Refuses, with
// nothing sent, when the encoded bytes differ from the file's.
Outcome WritePage(DeviceSession &session, Page page, const QString &file, bool verify);

} // namespace tamers2::cli
