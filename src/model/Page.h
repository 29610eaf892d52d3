// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tamers2 {

// The window's pages, in the order of their tabs. What each page is (its
// ranges, files and texts) is its row in PageSpecs.
enum class Page { Main, Print, ExtInd, LastMeas, History };

} // namespace tamers2
