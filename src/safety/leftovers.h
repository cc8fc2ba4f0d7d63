// What interrupted writes of a word file or the catalog left behind (a
// crash, kill -9, a power cut in the middle of a save; write_trail.h names
// them), found and offered when the file is opened (the catalog: when a
// pass reads it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "safety/said_once.h"

namespace wordsets {

// Before the file `diskName` is opened for editing (`shownName`: its name as
// the user knows it), what writers that are gone left of it:
// - a copy made before a write in place (newest first). W holding the old
//   text or the new one whole: the copy goes. W the new text's start and the
//   old text's rest (the write was cut short): the copy is put back without a
//   question. W anything else: asks "A save of W was interrupted on DATE;" /
//   "W may be incomplete. Put back the copy made before it"; y writes the
//   copy back in place, anything else keeps its old text as a new W.save (in
//   a directory we may not write, in the state directory, named by W's full
//   path; where nothing can be made, where it is) and says where. A copy that
//   does not prove itself whole, or whose W is gone, is kept so too.
// - a copy that never took its name: W was not touched; it goes.
// - a temporary file of a save by rename: removed when its text is safe
//   elsewhere (W or a journal holds it; for one its record shows cut short,
//   the text it was to hold) or it holds nothing, else kept as a new W.save
//   as above, saying so, and saying "(incomplete)" when it is not whole.
// Another user's leftover (by its file's owner) that would be asked about
// or kept, or that this user cannot read, is never moved: it is named once
// a run (`said`) with whose interrupted save it is.
// False, after saying why, when a copy could not be put back: the file is
// not to be opened as it stands. `keptNow`: the kept texts this made (paths
// as keptTextsOf gives them), which its messages have named already.
bool offerInterruptedSave(const std::string& diskName, const std::string& shownName, SaidOnce& said,
                          std::vector<std::string>& keptNow);

// The same for the catalog, before a pass reads it. A copy is put back under
// the catalog's lock (`lockCatalog` runs the put-back holding it), so that
// no other copy of the program reads it half written; the question is asked
// without the lock. A temporary file goes without a word: the catalog is
// replaced whole by a rename, so it stands old or new, and an add it
// belonged to is offered by its journal.
using CatalogLocker = std::function<void(const std::function<void()>& work)>;
void offerInterruptedCatalogSave(const std::string& catalogFile, const CatalogLocker& lockCatalog, SaidOnce& said);

// An add cut short, offered at the next start, has its text in its file or
// kept now: the temporary files that its interrupted save left of the file
// `diskName` (writers that are gone) go when their record is that text's
// (`text`: as the save writes it), or they hold nothing. No opening of the
// file would settle them: it was not in the catalog, and after n never is.
void removeTemporariesOfAdd(const std::string& diskName, const std::string& text);

}  // namespace wordsets
