// The flows the catalog menu runs: edit a word file, add one, delete one.
#pragma once

#include <string>

namespace wordsets {

// The word file of the catalog entry `name`, loaded into the editor.
void editFlow(const std::string& name);
void addFlow();
// The delete menu's highlight starts on `menuRow`; returns its choice, on
// whose number the catalog menu's highlight starts next.
int deleteFlow(int menuRow);

}  // namespace wordsets
