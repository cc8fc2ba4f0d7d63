/*
 * Runs wordsets --check without a terminal, and the interactive program's outer loop. checkCommand
 * parses the arguments and, under the catalog's shared lock where its lock file exists, reads the
 * catalog and the set's settings. It turns the catalog's lines into entries, settles which names
 * to check, and hands everything to runCheck. startUp rebuilds the editor, the screen and the
 * spelling set on each pass, then runs the catalog loop until it ends with Exit.
 */
#include "app/start_up.h"
#include "safety/save_file.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <vector>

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
#include "editor/spelling.h"
#include "spell/language_names.h"

namespace wordsets {

namespace {

// Whether the current directory holds a name that a copy made before a save
// in place could have (W.old.MARK.XXXXXX): only then is each file looked at
// for one.
bool mayHoldCopies() {
  // The deleter closes the directory on every return. A directory that cannot be opened answers
  // true, so each file is then looked at, as if copies might be there.
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("."), ::closedir);
  if (!dir) return true;
  while (const dirent* entry = ::readdir(dir.get()))
    if (std::string_view(entry->d_name).find(".old.") != std::string_view::npos) return true;
  return false;
}

// The catalog's entries, or false after saying what is wrong with it.
bool catalogEntries(const Settings& settings, const CatalogFile& file, std::vector<CatalogEntry>& entries,
                    const CheckOutput& output) {
  // Line numbers count every line of the file from 1, skipped ones too, so a message names the
  // line any editor shows. The first bad line ends the scan.
  for (size_t i = 0; i < file.lines.size(); ++i) {
    const CatalogLine& line = file.lines[i].parsed;
    const std::string where = settings.catalogFileName() + " line " + std::to_string(i + 1) + ": ";
    if (line.kind == CatalogLine::FormatError) {
      output.note(where + "no comma between a name and its description");
      return false;
    }
    if (line.kind == CatalogLine::Skip) continue;
    // Skipped lines do not count against the limit. The check runs before the push, so with
    // kMaxCatalogEntries entries already taken, the next real line is refused and named as entry
    // kMaxCatalogEntries + 1.
    if (entries.size() == static_cast<size_t>(kMaxCatalogEntries)) {
      output.note(where + "entry " + std::to_string(kMaxCatalogEntries + 1) + "; a catalog holds at most " +
                  std::to_string(kMaxCatalogEntries) + " entries");
      return false;
    }
    const std::string_view bytes = file.bytesOf(file.lines[i]);
    // The last field is the text before the first comma, with trailing blanks cut; with no comma,
    // substr(0, npos) keeps the whole line.
    entries.push_back({line.name, line.description, std::string(bytes), trimRight(bytes.substr(0, bytes.find(',')))});
  }
  return true;
}

}  // namespace

int checkCommand(const std::vector<std::string>& arguments, Settings settings, const CheckOutput& output) {
  const CheckArguments parsed = parseCheckArguments(arguments);
  if (!parsed.error.empty()) {
    output.note(parsed.error + " (wordsets --help)");
    return 2;
  }
  // settings is this call's own copy, so the mode from the arguments renames the catalog and lock
  // files for this check alone.
  settings.catalogMode = parsed.mode;
  const SetSettingsFiles files = setSettingsFiles(parsed.mode);
  CheckRequest request;
  request.mode = parsed.mode;
  request.languages = parsed.languages;
  request.suggest = parsed.suggest;
  request.readAs = settings.readAs;
  request.directories = dictionaryDirectories(std::getenv("WORDSETS_DICTIONARIES"));
  CatalogFile file;
  SettingsMessages messages;
  try {
    // Shared, and only on a lock file that is there: --check writes nothing.
    std::optional<FileLock> lock;
    struct stat st {};
    bool said = false;
    const std::string catalogFile = settings.catalogFileName();
    // A lock file that is not there is never made: the check then reads without a lock. The lock
    // lives until the try block ends, so the catalog, languages and accepted words are all read
    // under it.
    if (::stat(settings.catalogLockName().c_str(), &st) == 0)
      lock.emplace(settings.catalogLockName(), catalogFile, LockMode::Shared, [&said, &output, &catalogFile] {
        // The callback may run while the lock is waited for; said keeps the waiting note to one
        // line.
        if (!said) output.note("waiting until another copy of wordsets has finished with " + catalogFile + " . . .");
        said = true;
      });
    file = readCatalogFile(settings);
    // An explicit --lang replaces the set's languages, so the languages file is not read at all.
    if (!parsed.languages) request.setLanguages = readSetLanguages(files.languages, settings.readAs, messages);
    request.accepted = readAcceptedWords(files.accepted, messages);
  } catch (const Failure& failure) {
    output.note(failure.code == kFileNotFound
                    ? "no " + settings.catalogFileName() + " here: run wordsets --check in the folder that holds the set"
                    : settings.catalogFileName() + ": " + plainText(failure));
    return 2;
  }
  Catalog catalog;
  catalog.encoding = file.encoding;
  if (!catalogEntries(settings, file, catalog.entries, output)) return 2;
  // Every settings error is printed before the status 2. Notes are printed only when there is no
  // error.
  for (const std::string& error : messages.errors) output.note(error);
  if (!messages.errors.empty()) return 2;
  for (const std::string& note : messages.notes) output.note(note);
  std::vector<std::string> names = parsed.names;
  // Without names, each catalog name is checked once, in catalog order; for entries A, B, A, the
  // list is A, B.
  if (names.empty()) {
    std::set<std::string> seen;
    for (const CatalogEntry& entry : catalog.entries)
      if (seen.insert(entry.name).second) names.push_back(entry.name);
  }
  for (const std::string& name : names) {
    // A name that cannot be checked still goes into the request, carrying its problem, rather than
    // being dropped.
    CheckFile checked{name, catalog.diskName(name), {}};
    if (!catalog.find(name))
      checked.problem = printableText(name) + " is not in " + settings.catalogFileName();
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
  editor = Editor{};
  // Assigning a fresh Editor and holding no text leave nothing from a previous pass for a hang-up
  // to keep.
  holdTextOf(nullptr);
}

void prepareScreen() {
  setTextMode();
  clearScreen();
}

int startUp(Editor& editor, const Settings& settings) {
  // Each pass builds the spelling set again from the environment; any end other than Exit starts
  // over from a reset editor and screen.
  for (;;) {
    resetAllState(editor);
    prepareScreen();
    // The editor checks the words of the set's files against its languages.
    useSpellingSet(editor, {setSettingsFiles(settings.catalogMode), settings.readAs,
                            dictionaryDirectories(std::getenv("WORDSETS_DICTIONARIES")),
                            localeLanguage(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"))});
    const LoopEnd end = catalogLoop(editor, settings);
    if (end.kind == LoopEnd::Exit) return end.status;
  }
}

}  // namespace wordsets
