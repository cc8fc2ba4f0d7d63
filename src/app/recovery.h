// What happens to a failure that no flow handles itself: with no recovery
// active the program ends with the error's text; after a merge the program
// starts afresh.
#pragma once

#include "console/failure.h"

namespace wordsets {

// Runs the active recovery for a failure that reached the catalog loop.
[[noreturn]] void handleUnrecoveredFailure(const Failure& failure);

// "Error Detected Ref: 53 : 205" — the text of the editor's and restart recoveries.
std::string errorReference(const Failure& failure);

}  // namespace wordsets
