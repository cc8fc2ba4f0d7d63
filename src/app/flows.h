// The flows the catalog menu runs: edit a word file, add one, delete one.
#pragma once

#include <string>
#include <vector>

#include "app/catalog.h"
#include "app/settings.h"
#include "editor/editor_state.h"
#include "safety/journal.h"

namespace wordsets {

// The flows of one pass, on the catalog as it read it.
// The word file of the catalog entry `name`, loaded into the editor.
void editFlow(Editor& editor, Settings& settings, const Catalog& catalog, const std::string& name);
void addFlow(Editor& editor, Settings& settings, const Catalog& catalog);
// The delete menu's highlight starts on `menuRow`; returns its choice, on
// whose number the catalog menu's highlight starts next.
int deleteFlow(Settings& settings, const Catalog& catalog, int menuRow);

// At start-up, each add that the program's end cut short (keepUnlistedJournals)
// is offered: "NEWX was being added (description) when the program ended." /
// "Add it to the catalog". y puts its text in its file (where that still
// holds the text, or no other text) and its line in the catalog; N keeps the
// text as NEWX.save and says so. True when the catalog changed.
bool offerAddsCutShort(Settings& settings, const Catalog& catalog, const std::vector<AddCutShort>& adds);

}  // namespace wordsets
