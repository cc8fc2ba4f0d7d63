#include "app/catalog.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/locations.h"
#include "console/console.h"
#include "text/numbers.h"
#include "files/text_files.h"

namespace wordsets {


std::vector<std::string> catalogMenuItems() {
  std::vector<std::string> items;
  for (int k = 1; k <= catalog.catalogCount; ++k)
    items.push_back(catalog.catalogNames[k] + " " + catalog.catalogDescriptions[k]);
  return items;
}

MenuPlacement placeCatalogMenu(int n, int centreWidth) {
  auto halfRounded = [](int value) { return static_cast<int>(roundHalfEven(value / 2.0)); };
  MenuPlacement placement;  // as wide as the longest item
  placement.top = n < 19 ? halfRounded(24 - n) : 2;
  placement.rows = n < 19 ? n : 19;
  placement.left = catalog.longestEntry < 70 ? halfRounded(centreWidth - catalog.longestEntry) : 1;
  return placement;
}

CatalogLine parseCatalogLine(const std::string& line) {
  const size_t comma = line.find(',');
  if (comma == std::string::npos) return {CatalogLine::FormatError, {}, {}};
  std::string name = trimRight(line.substr(0, comma));
  if (trimLeft(name).empty()) return {CatalogLine::Skip, {}, {}};
  return {CatalogLine::Entry, name, trimLeft(trimRight(line.substr(comma + 1)))};
}

std::string catalogFileName() { return app.catalogMode + ".idx"; }

bool isSetFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ',' || u < 32 || u == 127) return false;
  }
  const std::string upper = upperCase(name);
  const bool savedText = upper.size() >= 5 && upper.ends_with(".SAVE");
  const bool claim = upper.ends_with(".CLAIM");
  return upper != "SPELL.IDX" && upper != "TYPE.IDX" && !savedText && !claim;
}

void writeCatalog(int except, const std::string& extraName, const std::string& extraDescription) {
  TextFileWriter file(catalogFileName(), catalog.encoding);
  for (int k = 1; k <= catalog.catalogCount; ++k)
    if (k != except) file.writeLine(fromUtf8(catalog.catalogNames[k] + ", " + catalog.catalogDescriptions[k]));
  if (!extraName.empty()) file.writeLine(fromUtf8(extraName + ", " + extraDescription));
  file.commit();
}

FileEncoding keptEncoding(FileEncoding read) {
  return read.plainAscii ? FileEncoding{app.plainEncoding, false, true} : read;
}

std::string diskName(const std::string& name) {
  std::string bytes;
  return encode(fromUtf8(name), catalog.encoding.encoding, bytes) ? bytes : name;
}

}  // namespace wordsets
