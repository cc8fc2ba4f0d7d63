// What a run has told the user about files it leaves alone (another user's
// kept text or leftover, a journal only its owner can open), so that each
// is said once a run rather than at every opening.
#pragma once

#include <set>
#include <string>

namespace wordsets {

class SaidOnce {
 public:
  // True the first time this run asks about `path`.
  bool first(const std::string& path) { return said_.insert(path).second; }

 private:
  std::set<std::string> said_;
};

}  // namespace wordsets
