// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CollectConfig.h"
#include "cli/HistoryCommands.h"
#include "cli/Outcome.h"

namespace tamers2::cli {

// `collect`: reads every instrument incrementally, as history sync does,
// into the local history (and on to the server when one is set), again and
// again, each at the time CollectSchedule gives. The instruments of one
// port are read one after another, each port on a thread of its own; a
// port is open only for one sync, so another program may use it between
// two. One line per sync and per failure (only the first of a row, and the
// sync that ends it) on standard output. Ctrl-C, SIGTERM and SIGHUP stop it
// the clean way: the transfer under way ends after its byte and merges
// nothing, a merge under way completes, and the exit status is 0, as after
// --for. A configuration or history that cannot be used fails at once.
Outcome RunCollect(const CollectOptions &options, const HistoryOptions &history, bool trace);

} // namespace tamers2::cli
