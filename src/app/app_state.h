// Start-up state, the catalog as the current pass read it, and the failure
// recovery that the flows switch as they run.
#pragma once

#include <array>
#include <string>

namespace wordsets {

// Which recovery runs when a console or file operation fails.
enum class Recovery {
  None,         // the failure ends the program with its text
  CatalogRead,  // the catalog could not be opened or read
  Load,         // the word file could not be loaded for editing
  Editor,       // message, then the editor starts again with the text kept
  Merge,        // a merged file could not be read
  Restart,      // message, then the program starts afresh
};

struct AppState {
  std::string CatalogMode;       // "TYPE" or "SPELL": names the catalog file
  int maxLines = 0;              // most lines a word file may have (1000)
  std::string PressEnterPrompt;  // before the wait on the catalog's error screens
  bool monochrome = false;       // the display has no colours
  Recovery failureRecovery = Recovery::None;
};

// The menu holds 100 items; three are fixed, so a catalog has at most 97 entries.
constexpr int kMaxCatalogEntries = 97;

struct CatalogState {
  std::array<std::string, kMaxCatalogEntries + 1> catalogNames;         // 1-based, file order
  std::array<std::string, kMaxCatalogEntries + 1> catalogDescriptions;  // likewise
  int catalogCount = 0;   // entries read
  int longestEntry = 1;   // longest menu item built from an entry, at least 1
  std::string fileName;   // the word file chosen for editing
};

extern AppState app;
extern CatalogState catalog;

// Ends the program: thrown to main, which restores the terminal and exits.
struct ProgramEnd {
  int status;
};

// Starts the program afresh from start-up (the restart recovery).
struct ProgramRestart {};

}  // namespace wordsets
