// Every text of W kept outside W, found and offered when W is opened: the
// journals of sessions that ended (a kill -9, a power cut), the texts kept
// on a hang-up, SIGTERM or a restart, those the user kept rather than
// replace what another program wrote, and W's own text from before a save
// that was cut short. Newest first, one question each, naming when and
// whose. A kept text goes only when its text is saved, when W holds it
// already, or when the user lets it go after opening it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "safety/said_once.h"
#include "safety/save_file.h"
#include "text/text.h"

namespace wordsets {

struct KeptText {
  enum class Kind { Journal, File };
  Kind kind = Kind::File;
  std::string path;         // the journal, or the kept file
  KeptAbout about;          // its sidecar's (or journal header's) facts; about.writer.since: when
  bool aboutKnown = false;  // a kept file without a sidecar (an earlier version's W.save): its owner and time only
  uid_t owner = 0;          // the file's: whose text it is, whatever its sidecar claims
  bool elsewhere = false;   // a journal of another host's session: offered as a copy, never removed here
  std::vector<Text> lines;  // as the editor holds them
};

// W's kept texts that the editor can hold, newest first.
std::vector<KeptText> keptTextsOf(const std::string& diskName);

// Removes a kept text (and its sidecar); another host's journal, and
// another user's file, stay.
void removeKeptText(const KeptText& kept);

// A kept text taken to be edited in W's place.
struct RecoveredText {
  FileBase base;  // what the save is checked against: the base it records (one it does not know matches no file)
  KeptText kept;  // which goes once its text is saved, or the user lets it go
};

// On opening W (its lines as loaded in `loaded`; none for a missing W): a
// kept text that W holds already (as a save writes it) goes without a word;
// each other is asked about, newest first: "W has text kept from your
// session that ended DATE." / "Open it instead of the file (k of n)". y
// returns it; N, Enter or Esc leave it kept (a journal becomes a kept file
// beside W, with its facts in the sidecar) and go to the next. Whose it is
// is told by its file's owner: another user's is named ("the session of
// USER"), and one whose owner is neither this user nor W's owner is never
// offered (nor touched), which is said once a run (`said`). A colleague's
// journal this user cannot read is mentioned once a run. Another host's journal is
// offered as a copy with its last write's time. Those in
// `justNamed` (paths, as keptTextsOf gives them), which this opening kept
// and named a moment ago, wait for the next opening.
std::optional<RecoveredText> offerKeptTexts(const std::string& diskName, const std::string& shownName,
                                            const std::vector<Text>& loaded, SaidOnce& said,
                                            const std::vector<std::string>& justNamed = {});

// When a kept text was kept, as its questions name it.
std::string keptWhen(const KeptText& kept);

}  // namespace wordsets
