#include "app/start_up.h"
#include "app/save_file.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include "app/app_state.h"
#include "app/catalog_loop.h"
#include "app/recovery.h"
#include "console/console.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "editor/editor_state.h"

namespace wordsets {

AppState app;
CatalogState catalog;

std::string catalogModeFor(const std::string& commandLine) {
  return commandLine.find("TYPE") != std::string::npos ? "TYPE" : "SPELL";
}

namespace {

// The choice a value names ("cp437", "utf8", in any case); nothing for another.
std::optional<ReadAs> readAsValue(const std::string& value) {
  const std::string v = upperCase(value);
  if (v == "CP437") return ReadAs::Cp437;
  if (v == "UTF8" || v == "UTF-8") return ReadAs::Utf8;
  return std::nullopt;
}

ReadAsChoice namedChoice(const std::string& source, const std::string& value) {
  if (const std::optional<ReadAs> readAs = readAsValue(value)) return {*readAs, {}};
  return {ReadAs::Guess, source + " takes cp437 or utf8" + (value.empty() ? "" : ", not '" + value + "'")};
}

}  // namespace

ReadAsChoice readAsChoice(const std::string& commandLine, const char* environment) {
  const std::vector<std::string> words = blankSeparatedWords(commandLine);
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (upperCase(word).starts_with("--READ-AS=")) return namedChoice("--read-as", word.substr(10));
    if (upperCase(word) != "--READ-AS") continue;
    return namedChoice("--read-as", i + 1 < words.size() ? words[i + 1] : "");
  }
  if (environment && *environment) return namedChoice("WORDSETS_READ_AS", environment);
  return {};
}

void resetAllState(Editor& editor) {
  app = AppState{};
  catalog = CatalogState{};
  editor = Editor{};
  holdTextOf(nullptr);
  failureState = FailureState{};
}

void prepareTables() {
  setTextMode();
  clearScreen();
  app.catalogMode = catalogModeFor(commandLine());
  const char* encoding = std::getenv("WORDSETS_ENCODING");
  const bool cp437 = commandLine().find("--CP437") != std::string::npos ||
                     (encoding && upperCase(encoding) == "CP437");
  app.plainEncoding = cp437 ? Encoding::Cp437 : Encoding::Utf8;
  app.readAs = readAsChoice(commandLine(), std::getenv("WORDSETS_READ_AS")).readAs;  // main refused a wrong one
}

int startUp(Editor& editor) {
  for (;;) {
    resetAllState(editor);
    prepareTables();
    const LoopEnd end = catalogLoop(editor);
    if (end.kind == LoopEnd::Exit) return end.status;
  }
}

}  // namespace wordsets
