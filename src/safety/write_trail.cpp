#include "safety/write_trail.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "safety/claims.h"
#include "safety/state_directory.h"

namespace wordsets {

namespace {

// The file a write of `diskName` writes: its symbolic links followed (a
// file that is not there yet: the name in its directory's real path).
std::string writtenFile(const std::string& diskName) {
  char* real = ::realpath(diskName.c_str(), nullptr);
  const std::string full = real ? real : fullPathOf(diskName);
  std::free(real);
  return full;
}

std::string directoryPart(const std::string& path) { return path.substr(0, std::max<size_t>(path.rfind('/'), 1)); }

enum class CopyPlacesFor { Looking, Writing };

// Where a copy of the file goes when its directory cannot take it, named by
// its full path. The state directory is made only for a directory we may
// not write, the one case where it is needed; the private temporary
// directory only for a write, which may need it when the others fail.
std::vector<std::string> copyPlaces(const std::string& diskName, CopyPlacesFor use) {
  const std::string file = writtenFile(diskName);
  const std::string key = stateKey(file);
  std::vector<std::string> places;
  const std::string state = stateDirectory();
  if (!state.empty() && (::access(directoryPart(file).c_str(), W_OK) != 0 ? makeStateDirectory(state)
                                                                          : ::access(state.c_str(), W_OK) == 0))
    places.push_back(state + "/" + key);
  // For a write, the private directory is named but made only when a copy
  // goes there (WriteTrail::preparePlace): most saves need no copy at all.
  const std::string tmp = use == CopyPlacesFor::Writing ? privateTempPath() : privateTempDirectory(false);
  if (!tmp.empty()) places.push_back(tmp + "/" + key);
  return places;
}

// A copy is about to go to `place`: the private temporary directory is made
// then (and used only while it is this user's alone); other places stand.
bool preparePlace(const std::string& place) {
  const std::string tmp = privateTempPath();
  if (!place.starts_with(tmp + "/")) return true;
  return !privateTempDirectory(true).empty();
}

}  // namespace

WriteTrail writeTrail(const std::string& diskName) {
  return {processMark(thisProcess()), copyPlaces(diskName, CopyPlacesFor::Writing), preparePlace};
}

std::vector<Leftover> leftoversOf(const std::string& diskName, LeftoversOf whose) {
  const ClaimHolder self = thisProcess();
  const std::string own = processMark(self);
  const bool ownToo = whose == LeftoversOf::TheGoneAndOurs;
  std::vector<Leftover> found = findLeftovers(diskName, copyPlaces(diskName, CopyPlacesFor::Looking));
  std::erase_if(found, [&](const Leftover& l) {
    const std::optional<ClaimHolder> writer = parseProcessMark(l.mark);
    return !writer || (holderRuns(*writer, HolderKnown::Whole, self) && !(ownToo && l.mark == own));
  });
  std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) { return a.made > b.made; });
  return found;
}

void removeStaleCopies(const std::string& diskName) {
  for (const Leftover& l : leftoversOf(diskName, LeftoversOf::TheGoneAndOurs))
    if (l.kind != Leftover::Temporary) ::unlink(l.path.c_str());
}

}  // namespace wordsets
