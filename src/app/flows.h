// The flows the catalog menu runs: edit a word file, add one, delete one.
#pragma once

namespace wordsets {

void editFlow();
void addFlow();
void deleteFlow();

}  // namespace wordsets
