// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/pages/WindowPage.h"

#include <memory>
#include <vector>

namespace tamers2 {

// The window's pages, one for each row of PageSpecs, in the order of the
// tabs, wired to each other where one shows what another holds.
std::vector<std::unique_ptr<WindowPage>> MakeWindowPages(const PageContext &context);

} // namespace tamers2
