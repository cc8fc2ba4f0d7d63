// The journal of unsaved text: what the editor holds and the disk does not,
// written beside the word file so that a kill -9, an out-of-memory kill or a
// power cut loses at most the last two seconds of typing.
//
// Each copy of the program writes its own, `.<W>.<host>.<pid>.journal`
// (mode 0600; in the state directory, named by W's full path, where the
// word file's directory cannot take it). It holds the text, the encoding W
// is written in, and the base W was when the text was made from it (a
// recovered text is saved against that base, so that what another program
// did meanwhile is asked about). When the text is saved or let go, the
// journal goes.
//
// Its form: a whole part, then the changes of each later write appended.
// The whole part (the only form before this one, still read as it was):
//   wordsets journal / the writer's lines as a claim has them (user, host,
//   pid, boot, start, since, file) / new 0|1 / [description TEXT] /
//   encoding … / base … / lines N / an empty line / the N lines in UTF-8 /
//   end
// It is written as `.<W>.<host>.<pid>.journal.new`, fsynced, renamed over
// the journal and the directory fsynced: at the first write, when what the
// header says changes, when the records appended since would pass the
// text's size, and after an append that failed. Every other write appends
// one record of the lines that changed since the last write, to the journal
// kept open, and fdatasyncs it (no rename, no directory sync):
//   change SEQ SINCE FIRST REMOVED INSERTED TEXTHASH
//   the INSERTED lines in UTF-8
//   check HASH
// lines FIRST..FIRST+REMOVED-1 of the text before become the INSERTED
// lines; SEQ counts the records from 1, SINCE is the write's time, TEXTHASH
// (16 hex digits) the text's hash after it (textHash), HASH the FNV-1a of
// the record's bytes from "change" to the end of its last line. A record
// cut short (a power cut in its write: a torn tail), out of sequence, not
// matching its check or not making the text its TEXTHASH names ends the
// journal there: what follows is ignored, and the text read back is the
// one of the last write that was completed. So the journal is whole at
// every instant as before: a reader sees the text of a completed write.
// A `.journal.new` that a kill between its write and its rename left
// (keepUnlistedJournals) is the journal its writer was about to have: whole,
// it takes the journal's name unless the journal is newer; not whole, it goes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "safety/claims.h"
#include "safety/places.h"
#include "safety/save_file.h"
#include "editor/editor_state.h"
#include "files/text_files.h"
#include "text/text.h"

namespace wordsets {

// How long a change may wait before it is put aside.
constexpr int kJournalDelayMs = 2000;

// The journal of the text the editor holds (openText) from now until the
// object ends. The key wait puts the text aside (setIdleWork) within
// kJournalDelayMs of a key, and before a stop for job control; only a text
// that differs from what was put aside last (or, at first, from the text
// as opened, told by its textHash) is written. An end by return removes the journal (the text is on disk or
// let go). An unwind puts the text aside one last time and leaves the
// journal for whoever keeps the text: its path in the editor's journalLeft
// (forgetJournalOfKeptText, save_file.h).
class Journal {
 public:
  // `diskName`: W's name on disk; `base`: W as the text was made from it,
  // followed as saves move it on; `added`: the add flow's text, whose file
  // was never written, with the description its catalog line gets (nothing
  // for a file opened); `openedHash`: the textHash of what W holds (of a
  // kept text opened in its place: that text, which its own file keeps).
  Journal(Editor& editor, std::string diskName, const FileBase& base, std::optional<std::string> added,
          std::uint64_t openedHash);
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  void putAside();  // writes the text now if it is not yet aside

 private:
  bool appendChanges(std::uint64_t hash, size_t textBytes);
  bool writeWhole(const std::string& facts, size_t textBytes);
  bool write(const std::string& body);
  void remove();
  void closeJournal();

  Editor& editor_;  // whose text it keeps; an unwind leaves it the journal's path (journalLeft)
  std::string diskName_;
  const FileBase& base_;
  std::optional<std::string> added_;  // a file being added: its description
  ClaimHolder self_;       // this process, as the journal names its writer
  std::string fullPath_;   // W's, recorded in the journal
  std::string path_;                  // our journal; empty while none is on disk
  std::uint64_t openedHash_ = 0;      // the text as opened (what W holds)
  std::uint64_t asideHash_ = 0;       // the text last put aside
  int unwinding_;                     // exceptions in flight when it began
  int fd_ = -1;                       // the journal, open to append to; -1: the next write is whole
  std::vector<std::uint64_t> written_;  // each line's hash, of the text as the journal holds it
  std::vector<std::uint64_t> now_;      // the same of the text now (kept for its memory)
  std::string facts_;                 // the header's facts (new, description, encoding, base) as written
  size_t appended_ = 0;               // bytes of the records since the whole write
  long long records_ = 0;             // and their number
};

// A text's fingerprint as the journal compares texts: its characters and
// line ends (not the bytes of any encoding), so that the editor's text is
// compared where it stands, without being turned into a file's bytes. It is
// FNV-1a of each line's hash (FNV-1a of its characters and an end no
// character has), the line hashes' bytes taken lowest first.
std::uint64_t textHash(const std::vector<Text>& lines);

// A journal as read back.
struct JournalFile {
  std::string path;
  ClaimHolder holder;       // holder.since: when it was last written (its last whole record's time)
  std::string fullPath;     // W's
  bool newFile = false;
  std::string description;  // a new file's catalog line's
  uid_t owner = 0;
  FileEncoding encoding;
  FileBase base;
  std::vector<Text> lines;
};

// A journal's bytes as read back: its text as the last completed write left
// it (a torn record at its end ignored); nothing when its whole part is not
// whole. Its path and owner are not known here.
std::optional<JournalFile> journalFromBytes(const std::string& bytes);

// The whole journals of W (beside it and in the state directory) whose
// sessions have ended.
std::vector<JournalFile> endedJournalsOf(const std::string& diskName);
// The same among W's places as listed a moment ago (listPlacesOf).
std::vector<JournalFile> endedJournalsOf(const std::string& diskName, const std::vector<Place>& places);

// A journal of W that this user may not read (a colleague's, mode 0600),
// whose writer is not seen running here: only its owner can recover it.
struct UnreadableJournal {
  std::string path;
  uid_t owner = 0;
  long long written = 0;  // its last write
};
// Those among W's places as listed a moment ago (listPlacesOf).
std::vector<UnreadableJournal> unreadableJournalsOf(const std::vector<Place>& places);

// Whether two texts save as the same lines (a save drops the empty ones).
bool sameWhenSaved(const std::vector<Text>& a, const std::vector<Text>& b);
// A journal's lines as its session's save writes them: an added file's
// without trailing blanks.
std::vector<Text> savedLines(const JournalFile& j);

// What a kept text's sidecar says of a journal's text.
KeptAbout aboutOf(const JournalFile& j);
// What the journal an unwind left (the editor's journalLeft) says of the
// editor's text: its base, and an add's description; this process keeping
// it now, for `why`.
KeptAbout aboutFromJournal(const Editor& editor, KeptWhy why);

// The journal's header's forms of a base, an encoding and a one-line text,
// which a kept text's sidecar shares.
std::string baseText(const FileBase& b);
bool parseBase(const std::string& text, FileBase& b);
std::string encodingText(FileEncoding e);
FileEncoding parseEncoding(const std::string& text);
std::string oneLine(std::string text);

// The text of each journal of W (any session's) as its save writes it.
std::vector<std::string> journalTextsAsSaved(const std::string& diskName);

// A file this user was adding when the program ended, found by its journal:
// the text, as its save writes it, and the catalog line it was to get.
struct AddCutShort {
  std::string diskName;
  std::string description;
  std::vector<Text> lines;  // without trailing blanks, as the add's save writes them
  FileEncoding encoding;
  FileBase base;            // the file the add was to replace, as the user agreed (none: a new name)
  long long since = 0;      // when the text was last put aside
  std::string journalPath;  // "": another host's, which stays
};

// At start-up, with the names the catalog lists (on disk): journals of ended
// sessions for names not listed. Those of this user's adds cut short are
// returned to be offered (offerAddsCutShort, flows.h); the others (a file
// whose line was deleted, another user's) are kept as dated NAME.….save, said once
// in one message. A journal's temporary file (`.<W>.<host>.<pid>.journal.new`)
// that a kill between its write and its rename left is, once its writer has
// ended (whatever file it was of), treated as the journal it was to become:
// whole, it takes the journal's name (the rename the kill cut short) and is
// offered as any ended session's journal is, unless the journal it was to
// replace is whole and newer (that one stays, and it goes); not whole, it goes.
// `linesOf` gives a word file's lines as loading gives them (none when it
// cannot be read), to tell a journal whose text the file already holds.
using LinesOnDisk = std::function<std::vector<Text>(const std::string& diskName)>;
// `places`: the set's, as listSetPlaces (places.h) listed them.
std::vector<AddCutShort> keepUnlistedJournals(const std::vector<Place>& places,
                                              const std::vector<std::string>& listedDiskNames, const LinesOnDisk& linesOf);

}  // namespace wordsets
