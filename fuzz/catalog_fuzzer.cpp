// Arbitrary catalog bytes: the catalog menu reads and draws them (and the
// delete menu, scrolled), then an add and, on the same bytes afresh, the
// delete of one entry rewrite the file. Each rewrite must differ from the
// bytes it started from by one line only: an add inserts one run of bytes
// and the file then reads as the same lines with the new one after the last
// entry; a delete takes out exactly the entry's line and its line end.
//
// The first input byte picks the keys and the entry deleted; the rest is the
// catalog.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "app/catalog.h"
#include "app/catalog_loop.h"
#include "app/start_up.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/keys.h"
#include "text/failure.h"

namespace {

using namespace wordsets;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

HeadlessBackend& fuzzBackend() {
  static HeadlessBackend b;
  return b;
}

void checkScreen() {
  const Screen& s = screen();
  check(s.rawRow() >= 1 && s.rawRow() <= kScreenRows && s.rawColumn() >= 1 && s.rawColumn() <= kScreenColumns);
}

// Key scripts for the menus: as drawn, scrolled to the end, paged, and the
// delete menu scrolled to its end.
const std::vector<std::vector<std::string>>& scripts() {
  static const std::vector<std::vector<std::string>> s = {
      {},
      {key::End},
      {key::PgDn, key::PgDn, key::Down},
      {key::End, key::Up, key::Enter, key::End},
  };
  return s;
}

Editor& fuzzEditor() {
  static Editor e;
  return e;
}

// The SPELL set, files guessed, new ones in UTF-8; a run's own copy, as the
// catalog loop keeps it (what a pass learns from the user goes in).
Settings& fuzzSettings() {
  static Settings settings;
  return settings;
}

// One catalog pass on the keys, until they run out or the pass ends.
void showMenus(const std::vector<std::string>& keys) {
  fuzzBackend().setKeyTexts(keys);
  try {
    catalogPass(fuzzEditor(), fuzzSettings(), 0);
  } catch (const ScriptEnded&) {
  } catch (const Failure&) {
  }
}

struct Line {
  std::string bytes;  // without the line end
  bool entry;
};

// The file's lines as the catalog reads them.
std::vector<Line> linesOf(const CatalogFile& file) {
  std::vector<Line> lines;
  for (const CatalogFile::Line& l : file.lines)
    lines.push_back({file.bytes.substr(l.span.begin, l.span.end - l.span.begin), l.parsed.kind == CatalogLine::Entry});
  return lines;
}

bool sameLines(const std::vector<Line>& a, const std::vector<Line>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].bytes != b[i].bytes || a[i].entry != b[i].entry) return false;
  return true;
}

// Whether `longer` is `shorter` with one run of `length` bytes inserted.
bool oneRunInserted(std::string_view shorter, std::string_view longer, size_t length) {
  if (longer.size() != shorter.size() + length) return false;
  size_t prefix = 0;
  while (prefix < shorter.size() && shorter[prefix] == longer[prefix]) ++prefix;
  return longer.substr(prefix + length) == shorter.substr(prefix);
}

CatalogFile readNow() {
  const CatalogLock lock(fuzzSettings(), LockMode::Shared);
  return readCatalogFile(fuzzSettings());
}

void checkAdd(const std::string& before) {
  const CatalogFile old = readNow();
  const Addition addition = addCatalogLine(fuzzSettings(), "NEW", "d");
  const std::string after = readFile("SPELL.idx");
  if (addition.kind != Addition::Added) {
    check(after == before);
    return;
  }
  check(after.size() > before.size() && oneRunInserted(before, after, after.size() - before.size()));
  // The new line stands after the last entry line, or last of all.
  std::vector<Line> expected = linesOf(old);
  size_t at = expected.size();
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i].entry) at = i + 1;
  expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(at), Line{"NEW, d", true});
  check(sameLines(linesOf(readNow()), expected));
}

void checkDelete(const std::string& before, uint8_t pick) {
  const CatalogFile old = readNow();
  std::vector<size_t> entries;  // indices into old.lines
  for (size_t i = 0; i < old.lines.size(); ++i)
    if (old.lines[i].parsed.kind == CatalogLine::Entry) entries.push_back(i);
  if (entries.empty()) return;
  const size_t chosen = entries[pick % entries.size()];
  const auto bytesOf = [&old](size_t i) {
    const auto& span = old.lines[i].span;
    return old.bytes.substr(span.begin, span.end - span.begin);
  };
  int nth = 0;
  for (size_t i : entries) {
    if (i > chosen) break;
    nth += bytesOf(i) == bytesOf(chosen);
  }
  const Removal removal = removeCatalogLine(fuzzSettings(), bytesOf(chosen), nth);
  check(removal.found);
  // Exactly the chosen line and its line end are gone. (The lines are not
  // compared: a lone CR line end that comes to stand before the LF of an
  // empty line takes it for its own, and a delete that leaves valid UTF-8
  // reads a code page 437 catalog's first bytes as a byte-order mark.)
  const auto& span = old.lines[chosen].span;
  check(readFile("SPELL.idx") == before.substr(0, span.begin) + before.substr(span.next));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const auto dir = std::filesystem::temp_directory_path() / ("wordsets-catalog-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  setBackend(&fuzzBackend());
  fuzzBackend().beforeEachKey = checkScreen;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 256 * 1024) return 0;
  const uint8_t pick = data[0];
  const std::string before(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  resetAllState(fuzzEditor());
  prepareScreen();
  fuzzSettings() = Settings{};  // each input a run of its own
  writeFile("SPELL.idx", before);
  showMenus(scripts()[pick % scripts().size()]);
  // A catalog of this size always reads, unless it is UTF-16 or UTF-32,
  // which is refused: any other failure escapes as a crash.
  writeFile("SPELL.idx", before);
  try {
    check(readCatalog(fuzzSettings()).catalog.count() <= kMaxCatalogEntries);
  } catch (const Failure& failure) {
    check(failure.reason.find("UTF-16") != std::string::npos || failure.reason.find("UTF-32") != std::string::npos);
    return 0;
  }
  writeFile("SPELL.idx", before);
  checkAdd(before);
  writeFile("SPELL.idx", before);
  checkDelete(before, static_cast<uint8_t>(pick / scripts().size()));
  return 0;
}
