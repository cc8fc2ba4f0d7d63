// In-process benchmarks on the headless backend: keys per second through the
// editor and the menu, loading and saving a 1000-line file, and the
// renderer's work per update.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/start_up.h"
#include "app/word_file.h"
#include "console/console.h"
#include "console/headless_backend.h"
#include "console/keys.h"
#include "console/renderer.h"
#include "dialogs/menu_picker.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "editor/spelling.h"

namespace {

using namespace wordsets;

HeadlessBackend& headless() {
  static HeadlessBackend b;
  return b;
}

Editor& benchEditor() {
  static Editor e;
  return e;
}

// A word list as long as the editor lets a text grow (999 lines) handed to the editor.
void thousandLines() {
  EditorText text{"BENCH", {}, {}};
  for (int k = 1; k < kMaxLines; ++k) text.lines.push_back(ascii("line " + std::to_string(k) + " cat dog sun"));
  openText(benchEditor(), std::move(text));
}

// The edit flow's load: the file read, then handed to the editor.
void loadIntoEditor(const std::string& name) {
  LoadedFile file = loadWordFile(name, ReadAs::Guess, Encoding::Utf8);
  openText(benchEditor(), {name, file.encoding, std::move(file.lines)});
}

void prepare() {
  setBackend(&headless());
  resetAllState(benchEditor());
  prepareScreen();
}

// Runs the editor on `keys` repeated; items are keys.
void runKeys(benchmark::State& state, const std::vector<std::string>& keys) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    thousandLines();
    headless().setKeyTexts(keys);
    state.ResumeTiming();
    try {
      runEditor(benchEditor());
    } catch (const ScriptEnded&) {
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}

std::vector<std::string> repeated(const std::string& key, int n) {
  return std::vector<std::string>(static_cast<size_t>(n), key);
}

// 50 letters typed on each of 20 rows.
std::vector<std::string> typingKeys() {
  std::vector<std::string> keys;
  for (int line = 0; line < 20; ++line) {
    for (int i = 0; i < 50; ++i) keys.push_back(std::string(1, static_cast<char>('a' + i % 26)));
    keys.push_back(key::Down);
    keys.push_back(key::Home);
  }
  return keys;
}

void Typing(benchmark::State& state) { runKeys(state, typingKeys()); }
BENCHMARK(Typing);

void WordWrap(benchmark::State& state) {
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back(i % 6 == 5 ? " " : "w");  // words that wrap at the margin
  runKeys(state, keys);
}
BENCHMARK(WordWrap);

void PagingDownAndUp(benchmark::State& state) {
  std::vector<std::string> keys = repeated(key::PgDn, 90);
  auto up = repeated(key::PgUp, 90);
  keys.insert(keys.end(), up.begin(), up.end());
  runKeys(state, keys);
}
BENCHMARK(PagingDownAndUp);

// F8 on the 999-line text, its undo and its redo: the history holds the
// lines the clear took, not a copy of the text at every step.
void ClearUndoRedo(benchmark::State& state) {
  const std::vector<std::string> keys = {key::F(8), "y", key::Enter, key::ctrl('U'), key::ctrl('R')};
  runKeys(state, keys);
}
BENCHMARK(ClearUndoRedo);

// The history's bytes after typing 1000 keys on 20 rows (the Typing keys).
void HistoryAfterTyping(benchmark::State& state) {
  runKeys(state, typingKeys());
  state.SetLabel(std::to_string(benchEditor().history.bytes) + " history bytes");  // a label: CSV takes no late counter
}
BENCHMARK(HistoryAfterTyping);

void CatalogMenuDown(benchmark::State& state) {
  prepare();
  MenuRequest request;
  for (int k = 1; k <= 40; ++k) request.items.push_back("ENTRY" + std::to_string(k) + " a word list");
  request.placement = {.top = 2, .left = 20, .width = 0, .rows = 19};
  const auto keys = repeated(key::Down, 200);
  for (auto _ : state) {
    headless().setKeyTexts(keys);
    try {
      pickFromMenu(request);
    } catch (const ScriptEnded&) {
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(CatalogMenuDown);

struct TempDir {
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("wordsets-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::ofstream big("BIG", std::ios::binary);
    for (int i = 1; i <= 1000; ++i) big << "line " << i << " cat dog sun\r\n";
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// PgDn through the 999-line text ("line 1 cat dog sun": two words of each
// line unknown to the test dictionary), its unknown words marked or not: the
// CPU one PgDn takes. Marked, the text either paged through before (its
// lines' unknown words known: what scrolling costs) or handed to the editor
// afresh each time (each line's words checked as it comes into the window;
// the dictionary loaded before).
enum class Marking { Off, On, FirstPass };
void pagingDown(benchmark::State& state, Marking marking) {
  TempDir dir;
  std::ofstream("SPELL.lang", std::ios::binary) << ", en_TEST\r\n";
  prepare();
  if (marking != Marking::Off)
    useSpellingSet(benchEditor(), {setSettingsFiles("SPELL"), ReadAs::Guess, {WORDSETS_TEST_DICTIONARIES}, ""});
  const std::vector<std::string> keys = repeated(key::PgDn, 90);
  auto page = [&keys] {
    headless().setKeyTexts(keys);
    try {
      runEditor(benchEditor());  // each run starts at line 1
    } catch (const ScriptEnded&) {
    }
  };
  thousandLines();
  page();
  for (auto _ : state) {
    if (marking == Marking::FirstPass) {
      state.PauseTiming();
      thousandLines();
      state.ResumeTiming();
    }
    page();
  }
  state.SetLabel(std::to_string(keys.size()) + " keys");  // the table's CPU per key
}
void PagingDown(benchmark::State& state) { pagingDown(state, Marking::Off); }
BENCHMARK(PagingDown);
void PagingDownMarked(benchmark::State& state) { pagingDown(state, Marking::On); }
BENCHMARK(PagingDownMarked);
void PagingDownMarkedFirstPass(benchmark::State& state) { pagingDown(state, Marking::FirstPass); }
BENCHMARK(PagingDownMarkedFirstPass);

void LoadThousandLines(benchmark::State& state) {
  TempDir dir;
  prepare();
  for (auto _ : state) loadIntoEditor("BIG");
}
BENCHMARK(LoadThousandLines);

void SaveThousandLines(benchmark::State& state) {
  TempDir dir;
  prepare();
  loadIntoEditor("BIG");
  FileBase base = currentBase("BIG");  // each save checks the file is still the one it wrote last
  for (auto _ : state) saveWordFile(benchEditor(), SaveForm::KeepBlanks, base);
}
BENCHMARK(SaveThousandLines);

// The renderer's work for one typed character, and for a page of new rows.
void RendererTypedCharacter(benchmark::State& state) {
  Renderer renderer{TerminalTraits{}};
  Screen screen;
  renderer.update(screen);
  char c = 'a';
  for (auto _ : state) {
    screen.locate(5, 10);
    screen.print(std::string(1, c = c == 'z' ? 'a' : static_cast<char>(c + 1)));
    benchmark::DoNotOptimize(renderer.update(screen));
  }
}
BENCHMARK(RendererTypedCharacter);

void RendererPage(benchmark::State& state) {
  Renderer renderer{TerminalTraits{}};
  Screen screen;
  int top = 0;
  for (auto _ : state) {
    top += 11;
    for (int r = 2; r <= 23; ++r) {
      screen.locate(r, 1);
      std::string line = "line " + std::to_string(top + r);
      line.resize(80, ' ');
      screen.print(line);
    }
    benchmark::DoNotOptimize(renderer.update(screen));
  }
}
BENCHMARK(RendererPage);

}  // namespace

BENCHMARK_MAIN();
