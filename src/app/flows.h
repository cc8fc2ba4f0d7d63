// The flows the catalog menu runs: edit a word file, add one, delete one.
#pragma once

namespace wordsets {

void editFlow();
void addFlow();
// The delete menu's highlight starts on `menuRow`; returns its choice, on
// whose number the catalog menu's highlight starts next.
int deleteFlow(int menuRow);

}  // namespace wordsets
