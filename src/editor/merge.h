// F5: reads another text file into the text at the cursor's line.
#pragma once

namespace wordsets {

void mergeFile();

}  // namespace wordsets
