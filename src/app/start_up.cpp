#include "app/start_up.h"

#include <cstdlib>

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

void resetAllState() {
  app = AppState{};
  catalog = CatalogState{};
  resetEditorState();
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
}

int startUp() {
  for (;;) {
    resetAllState();
    prepareTables();
    const LoopEnd end = catalogLoop();
    if (end.kind == LoopEnd::Exit) return end.status;
  }
}

}  // namespace wordsets
