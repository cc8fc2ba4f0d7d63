// wordsets: keeps sets of word files for spelling and typing drills.
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "safety/save_file.h"
#include "app/start_up.h"
#include "app/usage.h"
#include "console/console.h"
#include "console/terminal_backend.h"
#include "editor/editor_state.h"
#include "safety/save_file.h"

// The linker's marks around the program's zero-filled data.
extern "C" char _edata[], _end[];

namespace {

// On a virtual machine a page of fresh memory costs many microseconds the
// first time it is touched, and the way to a file's first screen touches
// some hundred pages of heap and the program's zero-filled data one at a
// time. They are made present in one call each instead, before the
// program's own objects are made: the zero-filled data where it lies, and
// a block of heap that is taken, made present and given back to the heap,
// which keeps it for what follows.
__attribute__((constructor(101))) void prepareMemory() {
  constexpr std::uintptr_t kPage = 4096;
  const auto pageStart = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p) & ~(kPage - 1); };
  const std::uintptr_t dataFrom = pageStart(_edata) + kPage;  // the page _edata is on is written already
  if (dataFrom < reinterpret_cast<std::uintptr_t>(_end))
    ::madvise(reinterpret_cast<void*>(dataFrom), reinterpret_cast<std::uintptr_t>(_end) - dataFrom, MADV_POPULATE_WRITE);
  constexpr size_t kStartHeap = 448 * 1024;
  ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);      // the block from the heap itself, not a mapping of its own
  ::mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);  // and kept there once given back
  void* block = std::malloc(kStartHeap);
  if (!block) return;
  ::madvise(reinterpret_cast<void*>(pageStart(block)), kStartHeap, MADV_POPULATE_WRITE);
  std::free(block);
}

}  // namespace

int main(int argc, char** argv) {
  std::string arguments;
  const std::vector<std::string> words(argv + 1, argv + argc);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(wordsets::usageText().c_str(), stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("wordsets %s\n", WORDSETS_VERSION);
      return 0;
    }
    arguments += (i > 1 ? " " : "") + std::string(argv[i]);
  }
  const wordsets::SettingsChoice choice = wordsets::settingsFrom(arguments, std::getenv);
  if (!choice.error.empty()) {
    // Values from outside reach the terminal only as a cell would draw them.
    std::fprintf(stderr, "%s\n", wordsets::messageText("wordsets: " + choice.error).c_str());
    return 2;
  }
  if (wordsets::isCheckCommand(words)) {
    // No terminal: lines on standard output, messages on standard error.
    return wordsets::checkCommand(words, choice.settings, {[](const std::string& line) { std::printf("%s\n", line.c_str()); },
                                          [](const std::string& note) {
                                            std::fflush(stdout);
                                            std::fprintf(stderr, "wordsets: %s\n", note.c_str());
                                          }});
  }
  std::string reason;
  auto terminal = wordsets::TerminalBackend::open(reason);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 2;
  }
  wordsets::setBackend(terminal.get());
  int status;
  std::string note;
  wordsets::Editor editor;  // outlives the unwind: what it holds is kept below
  try {
    status = wordsets::startUp(editor, choice.settings);
  } catch (const wordsets::Termination& t) {
    status = 128 + t.signal;
    note = wordsets::keepTextAfterSignal();
  } catch (const std::exception& e) {
    // A fault of the program itself: the text is kept before it ends.
    status = 70;
    note = "wordsets: internal error (" + std::string(e.what()) + ")";
    const std::string kept = wordsets::keepTextAfterSignal();
    if (!kept.empty()) note += "\n" + kept;
  }
  terminal->present(wordsets::screen());
  terminal->restore();
  if (!note.empty()) std::fprintf(stderr, "%s\n", terminal->noteText(note).c_str());
  return status;
}
