// The editor's text kept in a new file (<name>.<date>.save, or
// wordsets.<date>.save for a text without a name) when the program must
// start afresh or is told to end, or the user would not replace what
// another program wrote, so that no word is lost. Every kept text of W is
// offered when W is opened (kept_texts.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "files/text_files.h"
#include "safety/claims.h"
#include "safety/places.h"
#include "text/text.h"

namespace wordsets {

// The bytes a file of `lines` gets in `encoding` (a save drops the empty
// ones); nothing when a line cannot be written in it.
enum class EmptyLines { Kept, Dropped };
std::optional<std::string> fileBytes(const std::vector<Text>& lines, FileEncoding encoding, EmptyLines empty);

// Why a text of W was kept, as the question that offers it says.
enum class KeptWhy {
  SessionEnded,  // the session ended with it unsaved (a hang-up, SIGTERM, a journal, a restart)
  NotReplaced,   // the user would not let it replace what another program left in W
  BeforeSave,    // W's text from before a save that was interrupted
};

// What a kept text's small sidecar says of it: who kept it and when, and
// what its save is to be checked against.
struct KeptAbout {
  ClaimHolder writer;              // its session; writer.since: when the text was last its
  KeptWhy why = KeptWhy::SessionEnded;
  std::optional<FileBase> base;    // W as the text was made from it; nothing when not known
  FileEncoding encoding;           // how W is written
  bool newFile = false;            // a file being added, with its catalog line's description
  std::string description;
};
// This process keeping a text now.
KeptAbout keptNow(KeptWhy why, std::optional<FileBase> base = std::nullopt);

// Keeps lines in a new file named after the file `base` (its name on disk)
// and the moment it was kept: <base>.<YYYY-MM-DDTHHMM>.save, with .2, .3 ...
// before ".save" when that is taken, created exclusively with mode 0600,
// complete or not at all, never over another file. Its sidecar
// (keptSidecarPath) says what `about` says. A kept text of `base` that holds
// the same bytes already is named instead of made again. Where the
// directory cannot take a new file, the text goes to the state directory
// (state_directory.h), named by the full path. Returns the kept file's
// path; fails as the write did (58 when no name is free).
std::string keepLines(const std::string& base, const std::vector<Text>& lines, const KeptAbout& about);
// The same for bytes as they are (a leftover's text).
std::string keepBytes(const std::string& base, const std::string& bytes, const KeptAbout& about);

// The hidden sidecar of a kept text: `.<its name>.about` beside it.
std::string keptSidecarPath(const std::string& keptPath);
// A sidecar's text, and back (nothing for one that is not whole).
std::string keptAboutText(const KeptAbout& about, const std::string& fullPath);
std::optional<KeptAbout> parseKeptAbout(const std::string& text);

// The kept texts of the file `base` in the directory `dir` (its name, or
// its state key in the state directory): dated ones, and the W.save,
// W.1.save ... W.999.save that earlier versions made. Their paths. A
// sidecar of this user's left without its kept text goes on the way.
std::vector<std::string> keptFilesIn(const std::string& dir, const std::string& base);
// The same in both places (beside W and in the state directory).
std::vector<std::string> keptFilesOf(const std::string& diskName);
// The same among the names of places listed before (places.h).
std::vector<std::string> keptFilesAmong(const Place& place);
std::vector<std::string> keptFilesAmong(const std::vector<Place>& places);

// Keeps the editor's lines so (keepLines; wordsets.save for a text without
// a name), as `about` says. Returns the path; "" with `error` set when it
// could not be written.
std::string keepEditorText(const Editor& editor, const KeptAbout& about, std::string& error);
// The same, failing as the write did.
std::string keepEditorText(const Editor& editor, const KeptAbout& about);

// The editor whose text a flow holds (UnsavedText), which a hang-up keeps;
// nothing when no text is held. An unwind leaves it named, so that whoever
// catches it can still keep the text: the editor must outlive that.
void holdTextOf(const Editor* editor);
const Editor* textHeldNow();

// After SIGTERM, SIGHUP or an internal error: keeps the text when a flow
// holds one (holdTextOf) and says where (one line for the terminal once it
// is restored, which may be gone: opening W offers the text all the same).
// A file being added keeps its journal instead, which the next start offers
// with its catalog line;
// "" otherwise, and "" too when the word file holds the text as a save would
// write it. A kept copy that holds the same text already is named, not made
// again.
std::string keepTextAfterSignal();

// After an unwind kept the editor's text (or found it in W already): the
// journal the unwind left (journal.h) has nothing more to recover and goes.
void forgetJournalOfKeptText(const Editor& editor);

}  // namespace wordsets
