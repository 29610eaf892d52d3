// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool's one platform file for the fonts of the pages it lays out
// without a display (--format pdf, on Qt's offscreen platform).

namespace tamers2::cli::platform {

// Before the QGuiApplication: on Windows the offscreen platform knows only
// the font files of one folder, by default a "fonts" folder beside Qt that
// the shipped folder lacks, and a PDF would have no text; it is pointed at
// the system's font folder (%WINDIR%\Fonts) unless QT_QPA_FONTDIR names
// another. Elsewhere fontconfig finds the system's fonts: nothing to do.
void FindSystemFontsForPages();

} // namespace tamers2::cli::platform
