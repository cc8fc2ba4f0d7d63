#include "app/usage.h"

namespace wordsets {

std::string usageText() {
  return R"(Usage: wordsets [MODE]
       wordsets --help | --version

Keeps a set of word files, the word lists that spelling and typing drills read.

MODE  any word containing TYPE (in any case) opens the TYPE set; anything else,
      or nothing, opens the SPELL set.

The set is described by its catalog file in the current directory, SPELL.idx or
TYPE.idx: one line per word file, "name, description". The word files are
plain text files in the same directory.

Catalog menu keys:
  Up, Down, PgUp, PgDn, Home, End   move the highlight
  Enter                             choose the highlighted item
  Esc                               end the program
  Left, Right                       choose the first item
  F1                                help
)";
}

}  // namespace wordsets
