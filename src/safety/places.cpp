/*
 * Snapshots the names in W's directory and, when there is one, the state directory, as Places
 * whose key tells which names are W's.
 */
#include "safety/places.h"

#include <dirent.h>

#include "safety/state_directory.h"

namespace wordsets {

std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  // A directory that cannot be opened gives no names, not an error.
  if (!d) return names;
  while (const struct dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
  ::closedir(d);
  return names;
}

std::vector<Place> listPlacesOf(const std::string& diskName) {
  std::vector<Place> places{{".", diskName, namesIn(".")}};
  if (const std::string state = stateDirectory(); !state.empty())
    places.push_back({state, stateKey(fullPathOf(diskName)), namesIn(state)});
  return places;
}

std::vector<Place> listSetPlaces() {
  std::vector<Place> places{{".", "", namesIn(".")}};
  if (const std::string state = stateDirectory(); !state.empty()) places.push_back({state, "", namesIn(state)});
  return places;
}

}  // namespace wordsets
