#include "app/flows.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "app/catalog.h"
#include "app/locations.h"
#include "app/word_file.h"
#include "console/console.h"
#include "dialogs/input_box.h"
#include "dialogs/menu_picker.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"
#include "files/text_files.h"
#include "safety/claims.h"
#include "safety/journal.h"
#include "safety/kept_texts.h"
#include "safety/leftovers.h"
#include "safety/save_file.h"
#include "safety/write_trail.h"
#include "spell/set_settings.h"
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

namespace {

void message(const std::string& line1, const std::string& line2 = {}) { showMessage({line1, line2}); }

bool confirm(const std::string& line1, const std::string& line2) { return askYesNo({line1, line2}) == YesNo::Yes; }

// Why no file is added to a catalog of `entries` entries (kMaxAddedEntries or
// more; a longer catalog is opened, and read, but not added to).
std::string catalogFullText(int entries) {
  if (entries == kMaxAddedEntries) return "The catalog is full: it holds " + std::to_string(entries) + " entries.";
  return "The catalog holds " + std::to_string(entries) + " entries; adding stops at " +
         std::to_string(kMaxAddedEntries) + ".";
}

// Adds the name's line after its file was written; says so when another copy
// added it meanwhile (`meanwhile`: what that means for the text, nothing to
// say when empty) or filled the catalog.
void putLineInCatalog(Settings& settings, const std::string& name, const std::string& description,
                      const std::string& meanwhile) {
  const Addition addition = addCatalogLine(settings, name, description);
  if (!addition.locksRefused.empty()) settings.locksRefused = addition.locksRefused;
  switch (addition.kind) {
    case Addition::Added: return;
    case Addition::AlreadyListed:
      if (!meanwhile.empty()) message(name + " was added to the catalog meanwhile;", meanwhile);
      return;
    case Addition::Full:
      message(catalogFullText(addition.entries), "The text is saved in " + name + ", which is not in the catalog.");
      return;
  }
}

// ---- editing ----

// A file whose catalog line was deleted meanwhile (another copy of the
// program deleted it) is saved again only when the user says so, and its
// line goes back after it; `description` is the line's as it was read, or
// nothing when the file was opened without one.
SaveEnd saveEditedFile(Editor& editor, Settings& settings, FileBase& base,
                       const std::optional<std::string>& description) {
  const FailureStep step(loc::kEditSave);
  const std::string& name = editor.fileName;
  const bool lineGone = description && !catalogHasEntry(settings, name);
  if (lineGone) {
    if (askYesNo({lineNaming("", name, " was deleted from the catalog since you opened it."),
                  "Save it and put its line back in the catalog"}) != YesNo::Yes) {
      keepTextAside(editor, base);
      return SaveEnd::Kept;
    }
    // Its file went with the line: saved again without a second question.
    if (!currentBase(editor.fileDiskName).exists) base = FileBase{};
  }
  const SaveEnd end = saveWordFile(editor, SaveForm::KeepBlanks, base);
  if (end == SaveEnd::Written && lineGone) putLineInCatalog(settings, name, *description, {});
  return end;
}

// The description of the entry `name` as this pass read the catalog.
std::optional<std::string> descriptionOf(const Catalog& catalog, const std::string& name) {
  if (const CatalogEntry* entry = catalog.find(name)) return entry->description;
  return std::nullopt;
}

// ---- adding ----

// The word file first; the catalog line is added only when it was written,
// and only once: another copy may have added the same name meanwhile.
void saveNewFile(Editor& editor, Settings& settings, const std::string& description, FileBase& base) {
  const std::string& name = editor.fileName;
  FailureStep step(loc::kAddWriteWordFile);
  if (saveWordFile(editor, SaveForm::TrimBlanks, base) == SaveEnd::Kept) return;
  step.moveTo(loc::kAddWriteCatalog);
  putLineInCatalog(settings, name, description, "the text is saved in " + name + " under that line.");
}

// When a file was last written, as a question names it.
std::string writtenOn(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? localTime(st.st_mtime, "%Y-%m-%d %H:%M") : "an unknown time";
}

// Checks the typed name; nothing (after saying why) when the flow must stop,
// else the file the save may replace: none, or the one the user agreed to
// replace, as it was when asked. A text kept under the name (an add cut
// short whose line the user did not want) is named with its time, and the
// default keeps it.
std::optional<FileBase> acceptNewName(const Catalog& catalog, const std::string& name) {
  const std::string disk = catalog.diskName(name);
  if (!isSetFileName(name) || isSetSettingsName(name) || disk.empty()) {
    message("Not a valid file name:", name);
    return std::nullopt;
  }
  if (catalog.find(name)) {
    message(name + " is already in the catalog;", "choose it in the menu to edit it");
    return std::nullopt;
  }
  struct stat existing {};
  if (::lstat(disk.c_str(), &existing) == 0) {
    const FileBase asked = currentBase(disk);
    clearScreen();
    if (!confirm(lineNaming("A file named ", name, " exists, written " + writtenOn(disk) + "."),
                 "Replace it with the new text?"))
      return std::nullopt;
    return asked;
  }
  // The newest is named; opening the new file later offers every one of them.
  if (const std::vector<KeptText> kept = keptTextsOf(disk); !kept.empty()) {
    clearScreen();
    if (!confirm(lineNaming("A text of ", name, " was kept on " + keptWhen(kept.front()) + "."),
                 "Start a new " + name + " beside it?"))
      return std::nullopt;
  }
  return FileBase{};
}

// A kept text opened in place of W's, saved
// against the base it records, so that a change made since is asked about.
// The kept text goes once its text is written into W, or when the user,
// leaving it with Esc, says to let it go; NOT SAVED keeps it.
void editRecovered(Editor& editor, Settings& settings, const Catalog& catalog, const std::string& name,
                   const RecoveredText& recovered) {
  FileBase base = recovered.base;
  const std::string disk = catalog.diskName(name);
  const KeptText& kept = recovered.kept;
  openText(editor, {name, kept.about.encoding, kept.lines, settings.readAs, disk});
  SaveEnd saved = SaveEnd::Kept;
  {
    const UnsavedText held(editor);
    // The kept text holds what was opened: only a change is journalled.
    const Journal journal(editor, disk, base, std::nullopt, textHash(kept.lines));
    const EditEnd end =
        editAndSave(editor, " to Disk", [&editor, &settings, &base, &saved, description = descriptionOf(catalog, name)] {
          saved = saveEditedFile(editor, settings, base, description);
        });
    if (end == EditEnd::Saved && saved == SaveEnd::Written) {
      removeKeptText(kept);
      return;
    }
    if (end != EditEnd::Abandoned) return;
  }
  if (confirm(lineNaming("The text kept on " + keptWhen(kept) + " stays kept for ", name, "."),
              "Throw it away instead"))
    removeKeptText(kept);
}

}  // namespace

void editFlow(Editor& editor, Settings& settings, const Catalog& catalog, const std::string& name) {
  if (!isSetFileName(name)) {
    message("Not a file of this set: " + name, "Nothing was opened or changed.");
    return;
  }
  if (!confirm("Edit file the file named", name)) return;
  const std::string disk = catalog.diskName(name);
  // Held from before loading until the flow ends, whichever way it ends.
  const std::optional<Claim> claim = claimWordFile(disk, name);
  if (!claim) return;
  // What settling an interrupted save keeps is named as it is kept.
  std::vector<std::string> justKept;
  if (!offerInterruptedSave(disk, name, settings.said, justKept)) return;
  LoadedFile file;
  try {
    file = loadWordFile(disk, settings.readAs, settings.plainEncoding);
  } catch (const Failure& failure) {
    // A file gone from the disk may still have text to recover.
    if (failure.code == kFileNotFound) {
      if (std::optional<RecoveredText> recovered = offerKeptTexts(disk, name, {}, settings.said, justKept))
        return editRecovered(editor, settings, catalog, name, *recovered);
    }
    message("ERROR READING FILE " + name, plainText(failure));
    return;
  }
  // Kept texts of W come before what W holds.
  if (std::optional<RecoveredText> recovered = offerKeptTexts(disk, name, file.lines, settings.said, justKept))
    return editRecovered(editor, settings, catalog, name, *recovered);
  if (file.stray.line > 0) {
    if (!askAboutStrayBytes(file.stray)) return;  // a mixed file the user would not read as Latin-1: untouched
    try {
      file = loadWordFile(disk, ReadAs::Utf8OrLatin1, settings.plainEncoding);
    } catch (const Failure& failure) {
      message("ERROR READING FILE " + name, plainText(failure));
      return;
    }
  }
  const LoadReport& report = file.report;
  if (file.guessedCp437) tellReadAs(settings, name);
  if (report.firstUnshownLine > 0) {
    message("Line" + numberText(report.firstUnshownLine) + " holds " + characterInWords(report.unshownCharacter) + ";",
            "this editor cannot show it.");
    return;
  }
  const std::uint64_t opened = textHash(file.lines);
  // A hang-up from here keeps what was loaded.
  openText(editor, {name, file.encoding, std::move(file.lines), settings.readAs, disk});
  const UnsavedText held(editor);
  const Journal journal(editor, disk, file.base, std::nullopt, opened);
  if (!report.whole()) {
    if (!askAboutLosses(report)) return;
  }
  editAndSave(editor, " to Disk", [&editor, &settings, &file, description = descriptionOf(catalog, name)] {
    saveEditedFile(editor, settings, file.base, description);
  });
}

namespace {

// The description, asked again while it holds a character the catalog's
// encoding cannot hold (a code page 437 catalog and the euro sign), which
// is named.
std::string askDescription(const Settings& settings, const Catalog& catalog, const std::string& newName) {
  for (;;) {
    clearScreen();
    const std::optional<std::string> description =
        askLine({.line1 = "Enter brief description of the", .line2 = "words in the file " + newName, .fieldLength = 40});
    const std::string text = trimRight(description.value_or(""));
    const Encoding encoding = catalog.encoding.encoding;
    const Text typed = fromUtf8(text);
    const auto unheld = std::find_if(typed.begin(), typed.end(), [encoding](char32_t c) { return !canEncode(c, encoding); });
    if (unheld == typed.end()) return text;
    clearScreen();
    message(settings.catalogFileName() + " is in " + encodingName(encoding) + ", which cannot hold " +
                toUtf8(Text(1, *unheld)) + ";",
            "type the description without it.");
  }
}

}  // namespace

void addFlow(Editor& editor, Settings& settings, const Catalog& catalog) {
  const FailureStep step(loc::kAddAsk);
  clearScreen();
  const std::optional<std::string> name =
      askLine({.line1 = "Enter a filename for new file", .line2 = "Must be a valid DOS filename", .fieldLength = 20});
  const std::string newName = trimRight(name.value_or(""));  // after Esc empty, which the checks refuse
  std::optional<FileBase> base = acceptNewName(catalog, newName);
  if (!base) return;
  if (catalog.count() >= kMaxAddedEntries) {
    message(catalogFullText(catalog.count()));
    return;
  }
  const std::string newDescription = askDescription(settings, catalog, newName);
  clearScreen();
  if (!confirm("FILE=" + newName, "DESCRIPTION = " + newDescription + " OK?")) return;
  const std::string disk = catalog.diskName(newName);
  openText(editor, {newName, {.encoding = settings.plainEncoding, .plainAscii = true}, {}, settings.readAs, disk});
  const Journal journal(editor, disk, *base, newDescription, textHash({}));
  editAndSave(editor, "to Disk ", [&editor, &settings, &newDescription, &base] {
    saveNewFile(editor, settings, newDescription, *base);
  });
}

namespace {

// Which of the entries whose lines hold the same bytes entry k is (1-based).
int occurrence(const Catalog& catalog, int k) {
  int nth = 0;
  for (int j = 1; j <= k; ++j) nth += catalog.entry(j).line == catalog.entry(k).line;
  return nth;
}

// Asks, then takes entry k's line out of the catalog, found again by its
// bytes in the catalog as it is now, and its word file off the disk unless
// another line still names that file.
void deleteEntry(Settings& settings, const Catalog& catalog, int k) {
  const CatalogEntry& entry = catalog.entry(k);
  const std::string& name = entry.name;
  const Screen menu = screen();  // the delete menu, behind the question and the message after it
  // A file another copy has open is asked about too: its save would put
  // the file back without its catalog line.
  const bool yes = confirm("Delete " + settings.catalogMode + " File named", name) &&
                   (!isSetFileName(name) || deleteAnyway(entry.disk, name));
  putBackScreen(menu);
  if (!yes) {
    message("File NOT deleted");
    return;
  }
  // The catalog goes first: a word file is deleted only when no catalog line
  // names it any more, so that a failure never leaves a line without its file.
  // The lock is taken only now, after the question.
  Removal removal;
  try {
    const FailureStep step(loc::kDeleteWriteCatalog);
    removal = removeCatalogLine(settings, entry.line, occurrence(catalog, k));
    if (!removal.locksRefused.empty()) settings.locksRefused = removal.locksRefused;
  } catch (const Failure& failure) {
    message("Could not rewrite " + settings.catalogFileName() + ":", plainText(failure));
    return;
  }
  if (!removal.found) {
    message("The catalog line for " + name + " was changed or removed",
            "by another copy meanwhile. Nothing was deleted.");
    return;
  }
  if (!isSetFileName(name)) {
    message("Removed " + name + " from the catalog.", "No file was touched: it is not a file of this set.");
    return;
  }
  if (!removal.otherName.empty()) {
    message("Removed " + name + " from the catalog.", "No file was touched: " + removal.otherName + " names it too.");
    return;
  }
  std::string note;
  try {
    const FailureStep step(loc::kDeleteFile);
    deleteFile(entry.disk);
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) {
      message("Removed from the catalog, but " + name + " stays:", plainText(failure));
      return;
    }
    note = "(its word file was already missing)";
  }
  message("Deleted " + settings.catalogMode + " File named " + name, note);
}

}  // namespace

int deleteFlow(Settings& settings, const Catalog& catalog, int menuRow) {
  const MenuAnswer answer = pickFromMenu({.items = catalog.menuItems(),
                                          .title = "Choose file to Delete or Esc to Cancel",
                                          .footer = "Highlight option, Press Enter",
                                          .placement = placeCatalogMenu(catalog.count(), 80, catalog.longestItem()),
                                          .highlightedRow = menuRow});
  if (answer.exit != MenuExit::Esc) deleteEntry(settings, catalog, answer.choice);
  return answer.choice;
}

// ---- adds cut short ----

namespace {

// The add's text in its file: there already, or written where no file
// stands or over the file the user agreed to replace while it is still
// what it was. False when another text stands there.
bool textInItsFile(const AddCutShort& add) {
  const std::optional<std::string> text = fileBytes(add.lines, add.encoding, EmptyLines::Dropped);
  if (!text) return false;
  FileBase base;  // none: the name is free
  try {
    const TextFileReader file(add.diskName);
    if (file.bytes() == *text) return true;
    base = file.base();
    if (base != add.base) return false;
  } catch (const Failure& failure) {
    if (failure.code != kFileNotFound) throw;
  }
  TextFileWriter file(add.diskName, add.encoding, WriteMode::Replace, writeTrail(add.diskName));
  file.writeBytes(*text);
  if (!file.commit(base)) return false;
  removeStaleCopies(add.diskName);
  return true;
}

// The add's text is in its file or kept: its journal, and what its save
// left on the way, have nothing more to give.
void dropAddLeftovers(const AddCutShort& add) {
  ::unlink(add.journalPath.c_str());
  if (const std::optional<std::string> text = fileBytes(add.lines, add.encoding, EmptyLines::Dropped))
    removeTemporariesOfAdd(add.diskName, *text);
}

// Keeps the add's text as NAME.save, its journal gone; where, as the user
// knows the name.
std::string keepAddedText(const AddCutShort& add, const std::string& name) {
  KeptAbout about = keptNow(KeptWhy::SessionEnded, add.base);
  about.writer.since = add.since;
  about.encoding = add.encoding;
  about.newFile = true;
  about.description = add.description;
  const std::string kept = keepLines(add.diskName, add.lines, about);
  dropAddLeftovers(add);
  return kept.starts_with(add.diskName) ? name + kept.substr(add.diskName.size()) : kept;
}

bool offerAddCutShort(Settings& settings, const Catalog& catalog, const AddCutShort& add) {
  const std::string name = catalog.nameOf(add.diskName);
  constexpr size_t kQuestionLine = 68;
  const std::string ended = " when the program ended.";
  const std::string start = name + " was being added";
  std::string line1 = start + ended;
  if (!add.description.empty() && textLength(line1) + 3 < kQuestionLine)
    line1 = start + " (" + cutText(add.description, kQuestionLine - textLength(line1) - 3) + ")" + ended;
  clearScreen();
  const bool yes = confirm(lineNaming("", name, line1.substr(name.size())), "Add it to the catalog");
  try {
    if (!yes) {
      message(lineNaming("The text is kept in ", keepAddedText(add, name), ";"),
              lineNaming("", name, " is not in the catalog."));
      return false;
    }
    if (!textInItsFile(add)) {
      message(lineNaming("", name, " holds another text now; yours is kept in"), pathLine(keepAddedText(add, name)));
      return false;
    }
    dropAddLeftovers(add);
    putLineInCatalog(settings, name, add.description, {});
  } catch (const Failure& failure) {
    message(lineNaming("Could not add ", name, ":"), plainText(failure));  // the journal stays for the next start
    return false;
  }
  return true;
}

}  // namespace

bool offerAddsCutShort(Settings& settings, const Catalog& catalog, const std::vector<AddCutShort>& adds) {
  bool changed = false;
  for (const AddCutShort& add : adds) changed = offerAddCutShort(settings, catalog, add) || changed;
  return changed;
}

}  // namespace wordsets
