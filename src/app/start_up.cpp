#include "app/start_up.h"
#include "app/save_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/app_state.h"
#include "app/catalog.h"
#include "app/catalog_loop.h"
#include "app/recovery.h"
#include "console/console.h"
#include "files/file_lock.h"
#include "spell/dictionary.h"
#include "spell/set_settings.h"
#include "spell/words.h"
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

ReadAsChoice namedChoice(const std::string& source, const std::string& value) {
  const ReadAsValue named = readAsNamed(source, value);
  return {named.readAs, named.error};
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

NewFileEncodingChoice newFileEncodingChoice(const std::string& commandLine, const char* environment) {
  for (const std::string& word : blankSeparatedWords(commandLine))
    if (upperCase(word) == "--CP437") return {Encoding::Cp437, {}};
  if (!environment || !*environment) return {};
  const EncodingValue named = newFileEncodingNamed("WORDSETS_ENCODING", environment);
  return {named.encoding, named.error};
}

namespace {

// Whether the current directory holds a name that a copy made before a save
// in place could have (W.old.MARK.XXXXXX): only then is each file looked at
// for one.
bool mayHoldCopies() {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
  if (!dir) return true;
  while (const dirent* entry = ::readdir(dir.get()))
    if (std::string_view(entry->d_name).find(".old.") != std::string_view::npos) return true;
  return false;
}

// The catalog's entries, or false after saying what is wrong with it.
bool catalogEntries(const CatalogFile& file, std::vector<std::string>& names, const CheckOutput& output) {
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const CatalogLine& line = file.lines[i].parsed;
    const std::string where = catalogFileName() + " line " + std::to_string(i + 1) + ": ";
    if (line.kind == CatalogLine::FormatError) {
      output.note(where + "no comma between a name and its description");
      return false;
    }
    if (line.kind == CatalogLine::Skip) continue;
    if (names.size() == static_cast<size_t>(kMaxCatalogEntries)) {
      output.note(where + "entry " + std::to_string(kMaxCatalogEntries + 1) + "; a catalog holds at most " +
                  std::to_string(kMaxCatalogEntries) + " entries");
      return false;
    }
    names.push_back(line.name);
  }
  return true;
}

}  // namespace

int checkCommand(const std::vector<std::string>& arguments, const CheckOutput& output) {
  const CheckArguments parsed = parseCheckArguments(arguments);
  if (!parsed.error.empty()) {
    output.note(parsed.error + " (wordsets --help)");
    return 2;
  }
  app = AppState{};  // the editor's state is never used here
  catalog = CatalogState{};
  app.catalogMode = parsed.mode;
  std::string commandLine;
  for (const std::string& argument : arguments) commandLine += argument + " ";
  app.readAs = readAsChoice(commandLine, std::getenv("WORDSETS_READ_AS")).readAs;  // main refused a wrong one
  const SetSettingsFiles files = setSettingsFiles(parsed.mode);
  CheckRequest request;
  request.mode = parsed.mode;
  request.languages = parsed.languages;
  request.suggest = parsed.suggest;
  request.readAs = app.readAs;
  request.directories = dictionaryDirectories(std::getenv("WORDSETS_DICTIONARIES"));
  CatalogFile file;
  SettingsMessages messages;
  try {
    // Shared, and only on a lock file that is there: --check writes nothing.
    std::optional<FileLock> lock;
    struct stat st {};
    bool said = false;
    if (::stat(catalogLockName().c_str(), &st) == 0)
      lock.emplace(catalogLockName(), catalogFileName(), LockMode::Shared, [&said, &output] {
        if (!said) output.note("waiting until another copy of wordsets has finished with " + catalogFileName() + " . . .");
        said = true;
      });
    file = readCatalogFile();
    if (!parsed.languages) request.setLanguages = readSetLanguages(files.languages, app.readAs, messages);
    request.accepted = readAcceptedWords(files.accepted, messages);
  } catch (const Failure& failure) {
    output.note(failure.code == kFileNotFound
                    ? "no " + catalogFileName() + " here: run wordsets --check in the folder that holds the set"
                    : catalogFileName() + ": " + plainText(failure));
    return 2;
  }
  std::vector<std::string> entries;
  if (!catalogEntries(file, entries, output)) return 2;
  for (const std::string& error : messages.errors) output.note(error);
  if (!messages.errors.empty()) return 2;
  for (const std::string& note : messages.notes) output.note(note);
  catalog.encoding = file.encoding;  // for the names on disk
  std::set<std::string> listed(entries.begin(), entries.end());
  std::vector<std::string> names = parsed.names;
  if (names.empty()) {
    std::set<std::string> seen;
    for (const std::string& name : entries)
      if (seen.insert(name).second) names.push_back(name);
  }
  for (const std::string& name : names) {
    CheckFile checked{name, diskName(name), {}};
    if (!listed.contains(name))
      checked.problem = printableText(name) + " is not in " + catalogFileName();
    else if (isSetSettingsName(name))
      checked.problem = printableText(name) + " holds the set's settings, not words: not checked";
    else if (!isSetFileName(name))
      checked.problem = printableText(name) + ": not a word file of this set (wordsets never opens it): not checked";
    request.files.push_back(std::move(checked));
  }
  request.lookForCopies = mayHoldCopies();
  return runCheck(request, output);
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
  // main refused a wrong value
  app.plainEncoding = newFileEncodingChoice(commandLine(), std::getenv("WORDSETS_ENCODING")).encoding;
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
