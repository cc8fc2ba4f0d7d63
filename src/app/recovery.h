// What happens to a failure that no flow handles itself: with no recovery
// active the program ends with the error's text; after a merge the program
// starts afresh.
#pragma once

#include "console/failure.h"

namespace wordsets {

// Runs the active recovery for a failure that reached the catalog loop.
[[noreturn]] void handleUnrecoveredFailure(const Failure& failure);

}  // namespace wordsets
