// The flows the catalog menu runs: edit a word file, add one, delete one.
#pragma once

#include <string>

namespace wordsets {

// The word file of the catalog entry `name`, loaded into the editor.
void editFlow(const std::string& name);
void addFlow();
void deleteFlow();

}  // namespace wordsets
