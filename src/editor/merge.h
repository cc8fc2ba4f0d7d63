// F5: reads another text file into the text at the cursor's line.
#pragma once

#include "editor/editor_state.h"

namespace wordsets {

void mergeFile(Editor& e);

}  // namespace wordsets
