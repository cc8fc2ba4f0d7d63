// Random key scripts through the whole program on the headless backend: the
// catalog menu, its flows, the dialogs and the editor, in a directory with a
// small set of word files. Before every key the program's invariants must
// hold; a breach (or a sanitizer report) is a crash for the fuzzer.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/catalog_loop.h"
#include "app/start_up.h"
#include "console/console.h"
#include "text/cp437.h"
#include "console/headless_backend.h"
#include "console/keys.h"
#include "editor/editor_state.h"
#include "editor/spelling.h"
#include "spell/set_settings.h"
#include "text/hash.h"

namespace {

using namespace wordsets;

// The keys a byte below 64 stands for; other bytes are typed characters.
const std::vector<std::string>& specialKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k = {
        key::Up,   key::Down,      key::Left, key::Right, key::Home,  key::End, key::PgUp,
        key::PgDn, key::Ins,       key::Del,  key::Enter, key::Enter, key::Esc, key::Backspace,
        key::Tab,  key::ShiftF(1), "y",       "n",        "Y",        " "};
    for (int n = 1; n <= 10; ++n) k.push_back(key::F(n));
    for (char c = 'A'; c <= 'Z'; ++c) k.push_back(key::ctrl(c));
    // Pastes (56-60): lines with every line end, controls and a cursor key's
    // bytes, a line longer than a row with characters the field or the file
    // may refuse, nothing, and words that wrap at the margin.
    std::string longLine;
    for (int i = 0; i < 12; ++i) longLine += "w\u00f6rd \u4e00 e\u0301 \u20ac ";
    k.push_back(key::pasted("apple\rbanana\r\ncherry\n\n"));
    k.push_back(key::pasted("a\tb\x1b[A\x07\x1b\r\x7f\x03y\r"));
    k.push_back(key::pasted(longLine + "\r\n" + longLine));
    k.push_back(key::pasted(""));
    k.push_back(key::pasted("words that wrap at the margin of the line and go on past it to the next"));
    while (k.size() < 64) k.push_back(key::Enter);  // bursts of Enter answer the dialogs
    return k;
  }();
  return keys;
}

// A byte from 64 on types a character: ASCII for 64-127, and for 128-255 the
// code page 437 character (accented letters, box lines), or for 250-255 one
// that does not take one cell (wide, combining) or that code page 437 lacks.
std::string typedKey(uint8_t b) {
  static const char32_t kOdd[] = {U'\u4e00', U'\u0301', U'\u20ac', U'\u0142', U'\u00e9', U'\u200b'};
  const char32_t c = b < 128 ? static_cast<char32_t>(b - 32) : b >= 250 ? kOdd[b - 250] : cp437Glyph(b);
  std::string text;
  appendUtf8(text, c);
  return text;
}

void writeFile(const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; }

// A fresh set for every input, so that one input's deletions do not starve the next.
void freshSet() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  writeFile("ONE", "cat\r\ndog\r\nsun\r\n");
  std::string two;
  for (int i = 1; i <= 40; ++i) two += "word " + std::to_string(i) + " and more words on the line\r\n";
  writeFile("TWO", two);
  writeFile("LONG", std::string(120, 'x') + "\r\nshort\r\n" + std::string(79, 'y') + "\r\n");
  writeFile("M", "merged\r\n\r\nlines\r\n");
  std::string nine, full;
  for (int i = 1; i <= 1000; ++i) (i < 1000 ? nine : full) += "w" + std::to_string(i) + " of a list\r\n";
  writeFile("NINE", nine);
  writeFile("FULL", nine + full);
  writeFile("SPELL.idx",
            "ONE, first list\r\nTWO, second, with commas\r\nLONG, long lines\r\nCAF\xc3\x89, caf\xc3\xa9 na\xc3\xafve\r\n"
            "DOS, old\r\nNINE, 999 lines\r\nFULL, 1000 lines\r\n");
  writeFile("CAF\xc3\x89", "caf\xc3\xa9\r\n\xc5\xbc\xc3\xb3\xc5\x82w\r\n");
  writeFile("DOS", "caf\x82\r\nna\x8bve\r\n");
  // The set's words checked with the test dictionary, but LONG's: marks, and Ctrl-T's menus.
  writeFile("SPELL.lang", ", en_TEST\r\nLONG,\r\n");
}

HeadlessBackend& fuzzBackend() {
  static HeadlessBackend b;
  return b;
}

// The program's editor, which the catalog loop is handed.
Editor& fuzzEditor() {
  static Editor e;
  return e;
}

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// While the editor waits in its window, every row but the one being typed
// shows its line, and rows past the text are blank: nothing is shown that
// the text does not hold. (A box or a message over the window is no key
// wait in the window.)
void checkWindowShowsText() {
  const Editor& e = fuzzEditor();
  if (!e.waitingInWindow) return;
  for (int row = kFirstWindowRow; row <= kLastWindowRow; ++row) {
    const int line = e.viewTop + row - 1;
    if (row == e.editRow && e.lineDirty) continue;
    Text shown(kLineColumns, U' ');
    for (int column = 1; column <= kLineColumns; ++column) shown[static_cast<size_t>(column) - 1] = screen().screenChar(row, column);
    Text held = line <= e.text.count() ? e.text.line(line).substr(0, kLineColumns) : Text();
    held.resize(kLineColumns, U' ');
    check(shown == held);
  }
}

// The input's keys, and which of them was read last (the one the editor
// handled before the check that follows it).
std::vector<std::string> inputKeys;
std::string lastKeyRead() {
  const size_t read = inputKeys.size() - fuzzBackend().keysLeft();
  return read == 0 ? std::string() : inputKeys[read - 1];
}

// Lines well above the cursor, before and after one key the editor read in
// its window (no question between), do not change: no key reaches them but
// undo and redo, which change the lines of the step they take back or again.
struct LinesAbove {
  bool taken = false;
  int cursor = 0;
  std::vector<std::uint64_t> hashes;
} linesAbove;

std::uint64_t lineHash(const Text& line) {
  std::uint64_t h = kFnvStart;
  for (char32_t c : line) h = fnvStep(h, c);
  return h;
}

void checkLinesAboveUnchanged() {
  const Editor& e = fuzzEditor();
  if (!e.waitingInWindow || !e.textHeld) {
    linesAbove.taken = false;
    return;
  }
  const int cursor = e.viewTop + e.editRow - 1;
  const std::string last = lastKeyRead();
  if (linesAbove.taken && last != key::ctrl('U') && last != key::ctrl('R')) {
    const int untouched = std::min<int>(std::min(cursor, linesAbove.cursor) - 2, static_cast<int>(linesAbove.hashes.size()));
    for (int n = 1; n <= untouched; ++n) check(lineHash(e.text.line(n)) == linesAbove.hashes[static_cast<size_t>(n) - 1]);
  }
  linesAbove.taken = true;
  linesAbove.cursor = cursor;
  linesAbove.hashes.clear();
  for (int n = 1; n <= std::min(e.text.count(), cursor); ++n) linesAbove.hashes.push_back(lineHash(e.text.line(n)));
}

// An internal failure is reported as "Error Detected Ref: <code>: <step>";
// error 9 is a line beyond the buffer, which no key may reach.
void checkNoLineBeyondTheBuffer() {
  for (int row = 1; row <= kScreenRows; ++row) check(screen().row(row).find("Ref: 9:") == std::string::npos);
}

void checkInvariants() {
  const Editor& e = fuzzEditor();
  const Screen& s = screen();
  check(s.rawRow() >= 1 && s.rawRow() <= kScreenRows && s.rawColumn() >= 1 && s.rawColumn() <= kScreenColumns);
  check(e.text.count() >= 0 && e.text.count() <= kMaxLines);
  check(e.viewTop >= 0 && e.viewTop <= kLastViewTop);
  if (e.textHeld) {
    check(e.editRow >= 1 && e.editRow <= kLastWindowRow + 1);
    check(e.editColumn >= 1);
    check(e.viewTop + e.editRow - 1 <= kMaxLines);
  }
  check(e.block.copyCount >= 0 && e.block.copyCount <= kCopyBufferSize);
  checkWindowShowsText();
  // The row being typed shows no unknown word until it is written back.
  if (e.waitingInWindow && e.lineDirty)
    for (int c = 1; c <= kScreenColumns; ++c) check(s.cell(e.editRow, c).underline == 0);
  checkLinesAboveUnchanged();
  checkNoLineBeyondTheBuffer();
}


}  // namespace

// Keys run in all, said at the end of a fuzzing run (how far the fuzzer got).
size_t totalKeys = 0;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] { std::fprintf(stderr, "wordsets: %zu keys run\n", totalKeys); });
  const auto dir = std::filesystem::temp_directory_path() / ("wordsets-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  setBackend(&fuzzBackend());
  fuzzBackend().beforeEachKey = checkInvariants;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  totalKeys += size;
  freshSet();
  std::vector<std::string> keys;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    keys.push_back(b < 64 ? specialKeys()[b] : typedKey(b));
  }
  inputKeys = keys;
  HeadlessBackend& b = fuzzBackend();
  b.tunes.clear();
  linesAbove.taken = false;
  b.setKeyTexts(std::move(keys));
  try {
    resetAllState(fuzzEditor());
    prepareScreen();
    useSpellingSet(fuzzEditor(), {setSettingsFiles("SPELL"), ReadAs::Guess, {WORDSETS_TEST_DICTIONARIES}, "en_GB"});
    catalogLoop(fuzzEditor(), Settings{});  // the program ended or would start afresh: the input is done
  } catch (const ScriptEnded&) {
  }
  return 0;
}
