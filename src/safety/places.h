// The names in the places where what belongs to a word file W is kept:
// beside it (claims, journals, kept texts) and in the state directory, named
// by W's full path (state_directory.h). An opening asks several questions
// of them at one moment (whose journals ended, which kept texts, which
// journals cannot be read here); each place is listed once for all of them.
// A listing is a snapshot: whatever may have changed a place since (a
// question the user answered, a file kept or removed) lists it afresh.
#pragma once

#include <string>
#include <vector>

namespace wordsets {

struct Place {
  std::string dir;                 // "." or the state directory
  std::string key;                 // W as names there begin: its name, or its state key
  std::vector<std::string> names;  // every name in it, as listed
};

// W's places, its own directory first; the state directory only when there
// is one (a missing one is a place with no names).
std::vector<Place> listPlacesOf(const std::string& diskName);

// The set's places as a start of a run looks at them for every word file
// at once (the journals and claims of files the catalog no longer lists):
// the set's directory and the state directory, listed once, with no key.
std::vector<Place> listSetPlaces();

// Every name in a directory; none when it cannot be listed.
std::vector<std::string> namesIn(const std::string& dir);

}  // namespace wordsets
