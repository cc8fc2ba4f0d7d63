// The real program killed with SIGKILL at seeded random moments of typing and
// saving, as an out-of-memory kill or a power cut would end it, and now and
// then ended by SIGHUP (a terminal window closed) or SIGTERM instead, which
// keep the text in a dated kept text of W (an add's in its journal) that
// the next opening offers just as a journal. Runs take
// turns: typing in the word file W whose saves go by rename, the same with a
// second link to W (its saves go in place, behind a copy), and an add of a
// new file NEWX from the catalog menu.
//
// After a kill in W: W is whole, as it was before or after one of the saves
// sent (in place, it may be cut short only behind a whole copy, as a write
// from the start of the file leaves it); a journal, where one was left,
// holds a text the user had at some moment (the words typed so far, in
// order); opening W again asks nothing about the interrupted save (no other
// program touched W: the copy is settled without a word), keeps a save's
// temporary file only when a save was writing its text, offers exactly the
// journal's text, which y brings back into the editor, and leaves nothing of
// the killed process behind.
//
// After a kill in an add: the catalog is whole (as it was, or with NEWX's
// line once), NEWX is absent or holds what the save wrote; the next start
// offers the add when its journal was left and the catalog does not list
// NEWX, y adds the journal's text and its line, n (or Enter, Esc) keeps the
// text as a dated NEWX.….save; with no journal nothing is offered and no text
// was saved.
//
// WORDSETS_CRASH_KILLS sets how many kills (a few by default; `make torture`
// runs a thousand) and WORDSETS_CRASH_SEED the seed (a fixed one by default,
// so that `make test` runs the same cases each time; `make torture` gives a
// fresh one), which is printed so that a failure replays. At the end a table tells what each kind of kill left.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "common/processes.h"
#include "e2e/pty_session.h"
#include "files/text_files.h"
#include "text/hash.h"

namespace wordsets::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

long long setting(const char* name, long long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoll(value) : otherwise;
}

// Every line of a text, empty ones too.
std::vector<std::string> allLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  return lines;
}

bool blank(const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines = allLines(text, end);
  // Lines of blanks are left out: the editor makes one now and then when keys
  // come faster than a person types (what this test looks at is the words).
  std::erase_if(lines, blank);
  return lines;
}

// W at the start, and the catalog of every run (an add appends NEWX's line).
// Each line long enough that the journal's later writes are appended
// records (they would pass the text's size of a short list, which is then
// written whole each time).
const std::vector<std::string> kFirstLines = {
    "w01 the first of the words for this week, spelt out in full",
    "w02 the second of the words for this week, spelt out in full",
    "w03 the third of the words for this week, spelt out in full",
    "w04 the fourth of the words for this week, spelt out in full",
    "w05 the fifth of the words for this week, spelt out in full",
    "w06 the sixth of the words for this week, spelt out in full",
    "w07 the seventh of the words for this week, spelt out in full",
    "w08 the eighth of the words for this week, spelt out in full"};
const std::string kCatalog = "W, words\r\nV, verbs\r\n";
const std::string kNewName = "NEWX";

// The text once `typed` (characters, '\r' for Enter, all typed at the end of
// the last line) is in after `first`: its non-empty lines.
std::vector<std::string> textAfter(const std::vector<std::string>& first, const std::string& typed) {
  std::vector<std::string> lines = first;
  for (const std::string& part : splitLines(typed, "\r")) lines.push_back(part);
  return lines;
}

// Control bytes as \xNN, for messages.
std::string shown(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string fileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  return bytes;
}

std::string trimmedRight(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// An added file's text as its save writes it: trailing blanks trimmed, the
// lines left empty dropped; and as a kept text keeps it, every line.
std::string addSaveBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines)
    if (!blank(l)) bytes += trimmedRight(l) + "\r\n";
  return bytes;
}
std::string addKeptBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& l : lines) bytes += trimmedRight(l) + "\r\n";
  return bytes;
}

// The text part of a journal, every line: the lines of its whole part
// (after the header, before "end"), changed by each record appended after
// it up to the first that is not whole (cut short, or its check not the
// FNV-1a of its bytes); nothing when the whole part is not whole. Read
// here on its own, as journal.h tells the form, not by the program's reader.
std::optional<std::vector<std::string>> journalText(const std::string& path) {
  const std::string all = readAll(path);
  const size_t start = all.find("\n\n");
  const size_t countAt = start == std::string::npos ? start : all.rfind("\nlines ", start);
  if (countAt == std::string::npos) return std::nullopt;
  const long long count = std::atoll(all.c_str() + countAt + 7);
  // The next line from `at` (its line feed taken), false when none is whole.
  const auto nextLine = [&all](size_t& at, std::string& line) {
    const size_t end = all.find('\n', at);
    if (end == std::string::npos) return false;
    line = all.substr(at, end - at);
    at = end + 1;
    return true;
  };
  std::vector<std::string> lines(static_cast<size_t>(count));
  size_t at = start + 2;
  for (std::string& line : lines)
    if (!nextLine(at, line)) return std::nullopt;
  std::string line;
  if (!nextLine(at, line) || line != "end") return std::nullopt;
  for (long long seq = 1; at < all.size(); ++seq) {
    const size_t recordStart = at;
    std::string headLine, change, hash, check;
    long long number = 0, since = 0, first = 0, removed = 0, inserted = 0;
    if (!nextLine(at, headLine)) break;
    std::istringstream head(headLine);
    if (!(head >> change >> number >> since >> first >> removed >> inserted >> hash) || change != "change" ||
        number != seq || first < 1 || first - 1 + removed > static_cast<long long>(lines.size()))
      break;
    std::vector<std::string> in(static_cast<size_t>(inserted));
    bool whole = true;
    for (std::string& l : in) whole = whole && nextLine(at, l);
    const size_t checkStart = at;
    if (!whole || !nextLine(at, check)) break;
    std::uint64_t h = kFnvStart;
    for (size_t k = recordStart; k < checkStart; ++k) h = fnvStep(h, static_cast<unsigned char>(all[k]));
    char digits[32];
    std::snprintf(digits, sizeof digits, "check %016llx", static_cast<unsigned long long>(h));
    if (check != digits) break;
    const auto from = lines.begin() + first - 1;
    lines.insert(lines.erase(from, from + removed), in.begin(), in.end());
  }
  return lines;
}

// The journals a killed process left (among `left`, names starting with
// `prefix`): each `.journal`, or in its place its `.journal.new` when that
// is whole (a kill between its write and its rename: the next start makes
// it the journal); a `.journal.new` that is not whole goes at the next start.
std::vector<std::string> journalsLeft(const std::string& dir, const std::vector<std::string>& left,
                                      const std::string& prefix) {
  std::vector<std::string> journals;
  for (const std::string& name : left) {
    if (!name.starts_with(prefix)) continue;
    const bool temporary = name.ends_with(".journal.new");
    const std::string journal = temporary ? name.substr(0, name.size() - 4) : name;
    if (!temporary && !name.ends_with(".journal")) continue;
    const bool wholeNew = std::find(left.begin(), left.end(), journal + ".new") != left.end() &&
                          journalText(dir + "/" + journal + ".new");
    if (temporary == wholeNew) journals.push_back(dir + "/" + name);
  }
  return journals;
}

std::vector<std::string> withoutBlankLines(std::vector<std::string> lines) {
  std::erase_if(lines, blank);
  return lines;
}

// The lines as the program compares texts: empty ones dropped (a save
// drops them), lines of blanks kept.
std::vector<std::string> withoutEmptyLines(std::vector<std::string> lines) {
  std::erase_if(lines, [](const std::string& l) { return l.empty(); });
  return lines;
}

// How many characters of `typed` make the text `lines` (after `first`);
// nothing when no prefix does.
std::optional<size_t> typedPrefix(const std::vector<std::string>& first, const std::string& typed,
                                  const std::vector<std::string>& lines) {
  for (size_t k = 0; k <= typed.size(); ++k)
    if (textAfter(first, typed.substr(0, k)) == lines) return k;
  return std::nullopt;
}

// What the program's own writes name this process by in the names of what
// they leave: its host (as names hold it) and pid, between dots.
std::string markPart(pid_t pid) { return "." + test::hostInNames() + "." + std::to_string(pid) + "."; }

// The files of the directory whose names carry the process's mark: its
// claims, journals, temporary files and copies.
std::vector<std::string> filesOf(const std::string& dir, pid_t pid) {
  const std::string mark = markPart(pid);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (const std::string name = e.path().filename().string(); name.find(mark) != std::string::npos)
      names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string listed(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += " " + n;
  return out.empty() ? " (none)" : out;
}

// What a killed writer may leave of a file, by the file's name.
bool isCopy(const std::string& name, const std::string& file) { return name.starts_with(file + ".old."); }
// A save's temporary file, or a copy's before it took its name (not a
// journal's or a claim's on its way).
bool isTemporary(const std::string& name, const std::string& file) {
  return name.starts_with("." + file + ".") && !name.ends_with(".journal") && !name.ends_with(".claim") &&
         !name.ends_with(".journal.new") && !name.ends_with(".claim.new");
}
int temporariesOf(const std::vector<std::string>& names, const std::vector<std::string>& files) {
  return static_cast<int>(std::count_if(names.begin(), names.end(), [&](const std::string& n) {
    return std::any_of(files.begin(), files.end(), [&](const std::string& f) { return isTemporary(n, f); });
  }));
}

// Where a kill came, as the keys sent and the files left tell it.
enum KillPoint {
  kTypingRenamed,   // typing in W (its saves by rename)
  kTypingInPlace,   // typing in W (its saves in place)
  kSaveRenamed,     // just after a save of W by rename was sent
  kSaveInPlace,     // just after a save of W in place was sent
  kAddTyping,       // typing in an added file, no save sent
  kAddBeforeFile,   // the add's save sent, NEWX not written
  kAddBeforeLine,   // NEWX written, its catalog line not
  kAddDone,         // the catalog lists NEWX
  kKillPoints
};
const std::array<const char*, kKillPoints> kKillPointNames = {
    "typing in W (saves by rename)", "typing in W (saves in place)", "in a save of W by rename",
    "in a save of W in place",       "typing in an add",             "in an add's save, before NEWX",
    "in an add's save, before line", "after an add's catalog line",
};

// What the kills of one kind left, and what the next start made of it.
struct Outcomes {
  int kills = 0;
  int asBefore = 0;    // W after reopening, NEWX after the kill: as before the run (NEWX: absent)
  int asSaved = 0;     // as one of the saves wrote it
  int putBack = 0;     // copies made before a write in place, put back without a word
  int copiesGone = 0;  // copies that had nothing to give (W held a whole text), removed without a word
  int temporariesGone = 0;  // temporary files of saves (W's, NEWX's, the catalog's) removed without a word
  int keptAsSave = 0;       // a save's text kept as a dated W.….save
  int offered = 0;          // adds offered at the next start
  int addedByY = 0;
  int keptByN = 0;          // n, Enter or Esc: kept as a dated NEWX.….save
};

struct Tally {
  std::array<Outcomes, kKillPoints> at{};
  int journals = 0, recovered = 0;
  int hangUps = 0, hangUpKept = 0, hangUpOffered = 0;  // SIGHUP or SIGTERM: texts kept, offered back and taken
  int keptLeft = 0;  // kept texts left at the end of a run (answered n, or W held them)
  int journalsAppended = 0;  // journals left with records appended after their whole part
  long long keysAfterJournal = 0, mostKeysAfterJournal = 0;
};

class CrashRun {
 public:
  CrashRun(std::mt19937& random, Tally& tally) : random_(random), tally_(tally) {}

  // Run `n`: the kinds take turns, so that even a short run has each.
  void once(long long n) {
    dir_ = (fs::temp_directory_path() / ("wordsets-crash-" + std::to_string(::getpid()))).string();
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ + "/SPELL.idx", std::ios::binary) << kCatalog;
    std::ofstream(dir_ + "/W", std::ios::binary) << fileBytes(kFirstLines);
    std::ofstream(dir_ + "/V", std::ios::binary) << "run\r\njump\r\n";
    typed_.clear();
    saved_ = {""};
    addSaved_ = false;
    const int pick = between(0, 5);
    signal_ = pick == 0 ? SIGHUP : pick == 1 ? SIGTERM : SIGKILL;
    if (n % 3 == 2) {
      addAndKill();
      checkAdd();
    } else {
      // A second link makes every save write W in place, behind a copy of it.
      inPlace_ = n % 3 == 1;
      if (inPlace_) fs::create_hard_link(dir_ + "/W", dir_ + "/W.link");
      typeAndKill();
      checkW();
    }
    for (const auto& e : fs::directory_iterator(dir_))
      tally_.keptLeft += e.path().filename().string().ends_with(".save");
    fs::remove_all(dir_);
  }

 private:
  // The keys that put the cursor after the last of n lines.
  static std::string toLastLine(size_t n) {
    std::string keys;
    for (size_t i = 1; i < n; ++i) keys += "{Down}";
    return keys + "{End}";
  }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // When typing stops for the kill: long enough to put the text aside at
  // least once (a third of those long enough for two or three writes, the
  // later ones appended to the journal), or within the first moments,
  // before any was put aside.
  std::chrono::steady_clock::time_point killMoment() {
    const bool longRun = between(0, 9) < 6;
    const bool longer = longRun && between(0, 2) == 0;
    return std::chrono::steady_clock::now() +
           milliseconds(longer ? between(3800, 6800) : longRun ? between(1800, 2800) : between(0, 400));
  }

  // How long after a save is sent the kill comes: a save takes a few
  // milliseconds here (its journal, the file and the catalog each synced),
  // so mostly within it, now and then later, on a slower disk too.
  std::chrono::microseconds saveMoment() {
    return std::chrono::microseconds(between(0, 3) ? between(0, 5000) : between(0, 30000));
  }

  // One key at the end of the text: words on lines of their own (an Enter on
  // an empty line would make a line of blanks). In W the first key is an
  // Enter, after W's last line; an added file starts empty.
  void typeKey(PtySession& session) {
    const bool enter = typed_.empty() ? !adding_ : typed_.back() != '\r' && between(0, 5) == 0;
    const std::string key = enter ? "\r" : std::string(1, char('a' + between(0, 25)));
    session.sendNow(enter ? "{Enter}" : key);
    typed_ += key;
    std::this_thread::sleep_for(milliseconds(between(2, 30)));
  }

  void kill(PtySession& session) {
    killed_ = session.pid();
    ::kill(killed_, signal_);
    session.waitExit();
    if (signal_ != SIGKILL) ++tally_.hangUps;
  }

  std::string seen() const {
    std::string sends;
    for (const std::string& t : saved_) sends += " \"" + shown(t) + "\"";
    return "after typing \"" + shown(typed_) + "\", saves sent at" + sends + " (" +
           (adding_ ? "an add" : inPlace_ ? "W in place" : "W by rename") + ")";
  }

  // ---- typing in W ----

  // Types words on new lines at the end of W, saving now and then, until the
  // moment chosen for the kill (often just after a save began).
  void typeAndKill() {
    adding_ = false;
    PtySession session(dir_, {});
    session.keys("{Enter}y{Enter}" + toLastLine(kFirstLines.size()));
    const auto killAt = killMoment();
    const bool killInSave = between(0, 4) < 2;
    killedInSave_ = false;
    for (;;) {
      if (!typed_.empty() && between(0, 99) == 0) {
        saved_.push_back(typed_);
        // Back in: an Enter typed last made a line that the save dropped, so
        // the next word needs a new one again.
        session.sendNow("{F7}y{Enter}{Enter}y{Enter}" + toLastLine(textAfter(kFirstLines, typed_).size()) +
                        (typed_.back() == '\r' ? "{Enter}" : ""));
        if (killInSave) {
          std::this_thread::sleep_for(saveMoment());
          killedInSave_ = true;
          break;
        }
      }
      typeKey(session);
      if (std::chrono::steady_clock::now() >= killAt) break;
    }
    kill(session);
  }

  // Which save (0: none) left W as it is; nothing for a text no save wrote.
  std::optional<size_t> savedState(const std::string& word) const {
    for (size_t i = 0; i < saved_.size(); ++i)
      if (textAfter(kFirstLines, saved_[i]) == splitLines(word, "\r\n") && word.ends_with("\r\n")) return i;
    return std::nullopt;
  }

  // Whether `start` is how one of the saves' texts begins: its whole lines,
  // then the start of the next one (lines of blanks aside).
  bool startOfASave(const std::string& start) const {
    const size_t lastEnd = start.rfind("\r\n");
    const std::string whole = lastEnd == std::string::npos ? "" : start.substr(0, lastEnd + 2);
    std::string part = start.substr(whole.size());
    if (part.ends_with('\r')) part.pop_back();
    const std::vector<std::string> lines = splitLines(whole, "\r\n");
    for (size_t i = 1; i < saved_.size(); ++i) {
      const std::vector<std::string> text = textAfter(kFirstLines, saved_[i]);
      if (lines.size() <= text.size() && std::equal(lines.begin(), lines.end(), text.begin()) &&
          (blank(part) || (lines.size() < text.size() && text[lines.size()].starts_with(part))))
        return true;
    }
    return false;
  }

  // W as a write in place leaves it when cut short: the new text's start,
  // then the old text's rest.
  static bool cutShort(const std::string& word, const std::string& before, const std::string& now) {
    for (size_t k = 0; k <= now.size(); ++k)
      if (word == now.substr(0, k) + (k < before.size() ? before.substr(k) : "")) return true;
    return false;
  }

  void checkW() {
    std::string why = seen();
    Outcomes& out =
        tally_.at[killedInSave_ ? (inPlace_ ? kSaveInPlace : kSaveRenamed) : (inPlace_ ? kTypingInPlace : kTypingRenamed)];
    ++out.kills;
    ASSERT_EQ(readAll(dir_ + "/SPELL.idx"), kCatalog) << "an edit touched the catalog\n" << why;
    const std::vector<std::string> left = filesOf(dir_, killed_);
    const auto copies = std::count_if(left.begin(), left.end(), [](const std::string& n) { return isCopy(n, "W"); });
    // W: as before, or as one of the saves sent wrote it, whole; written in
    // place, it may be cut short, but only behind a copy of the killed
    // process, which the next opening puts back.
    const std::string killedWord = readAll(dir_ + "/W");
    std::optional<std::string> putBack;  // what W is to hold again
    if (!savedState(killedWord)) {
      ASSERT_TRUE(inPlace_) << "W is no whole text: " << shown(killedWord) << "\n" << why;
      ASSERT_EQ(copies, 1) << "W is cut short without a copy to put back: " << shown(killedWord)
                           << "\nleft:" << listed(left) << "\n" << why;
      const auto copy = std::find_if(left.begin(), left.end(), [](const std::string& n) { return isCopy(n, "W"); });
      const CopyText text = readCopy(dir_ + "/" + *copy);
      ASSERT_TRUE(text.whole) << "a copy that is not whole: " << shown(readAll(dir_ + "/" + *copy)) << "\n" << why;
      ASSERT_TRUE(savedState(text.oldText) && savedState(text.newText))
          << "a copy of texts no save wrote: " << shown(text.oldText) << " / " << shown(text.newText) << "\n" << why;
      ASSERT_TRUE(cutShort(killedWord, text.oldText, text.newText))
          << "W is not a write in place cut short: " << shown(killedWord) << "\n" << why;
      putBack = text.oldText;
    }

    const std::vector<std::string> journals = journalsLeft(dir_, left, ".W.");
    ASSERT_LE(journals.size(), 1u) << why;
    std::optional<std::vector<std::string>> aside;  // every line, as the journal holds it
    if (signal_ != SIGKILL) {
      // A hang-up keeps the text in a kept file, whose journal goes with it.
      why += signal_ == SIGHUP ? "; ended by SIGHUP" : "; ended by SIGTERM";
      const std::vector<std::string> kept = keptFiles(dir_, "W");
      ASSERT_LE(kept.size(), 1u) << why;
      ASSERT_TRUE(journals.empty()) << "a journal beside the kept text\n" << why;
      if (!kept.empty()) {
        aside = allLines(readAll(kept[0]), "\r\n");
        why += "; the kept text \"" + shown(readAll(kept[0])) + "\"";
        ++tally_.hangUpKept;
        countJournal(kFirstLines, withoutBlankLines(*aside), why);
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
    if (!journals.empty()) {
      aside = journalText(journals[0]);
      ASSERT_TRUE(aside) << "a journal that is not whole: " << readAll(journals[0]) << "\n" << why;
      tally_.journalsAppended += readAll(journals[0]).find("\nchange 1 ") != std::string::npos;
      why += "; the journal's text \"" + shown(fileBytes(*aside)) + "\"";
      countJournal(kFirstLines, withoutBlankLines(*aside), why);
      if (::testing::Test::HasFatalFailure()) return;
    }
    int kept = 0;
    std::string word;
    reopen(aside, kept, word, why);
    if (::testing::Test::HasFatalFailure()) return;
    out.keptAsSave += kept;
    out.temporariesGone += temporariesOf(left, {"W"}) - temporariesOf(filesOf(dir_, killed_), {"W"}) - kept;
    const std::optional<size_t> save = savedState(word);
    ASSERT_TRUE(save) << "W is no whole text: " << shown(word) << "\n" << why;
    if (putBack) { ASSERT_EQ(shown(word), shown(*putBack)) << "W as before the save cut short\n" << why; }
    (*save == 0 ? out.asBefore : out.asSaved)++;
    if (word != killedWord) {
      ++out.putBack;
    } else {
      out.copiesGone += static_cast<int>(copies);
    }
    if (inPlace_) { EXPECT_TRUE(fs::equivalent(dir_ + "/W", dir_ + "/W.link")) << "W and its link are one file\n" << why; }
    EXPECT_EQ(readAll(dir_ + "/SPELL.idx"), kCatalog) << why;
  }

  // A journal's text: some prefix of what was typed, in order.
  void countJournal(const std::vector<std::string>& first, const std::vector<std::string>& aside, const std::string& why) {
    const std::optional<size_t> k = typedPrefix(first, typed_, aside);
    ASSERT_TRUE(k) << "the journal holds a text the user never had\n" << why;
    ++tally_.journals;
    const long long after = static_cast<long long>(typed_.size() - *k);
    tally_.keysAfterJournal += after;
    tally_.mostKeysAfterJournal = std::max(tally_.mostKeysAfterJournal, after);
  }

  // Opening W again: nothing asked about the interrupted save (the copy is
  // settled without a word), a save's temporary file kept only with a text
  // a save was writing, the journal's text offered when W does not hold it,
  // and y shows it in the editor; nothing of the killed process is left.
  // Here lines of blanks count: an Enter typed last before F7 leaves one in
  // the text (the rest of the row it split), which the save writes too.
  // `kept`: how many texts were kept as a dated W.….save.
  // `settled`: W as the opening settled it, before a recovered text is saved.
  void reopen(const std::optional<std::vector<std::string>>& aside, int& kept, std::string& settled,
              const std::string& why) {
    PtySession session(dir_, {});
    session.keys("{Enter}y{Enter}");
    bool recovered = false;
    for (int screen = 0; screen < 4 && session.row(1).find("<W>") == std::string::npos; ++screen) {
      const std::string box = session.row(12) + "\n" + session.row(13);
      ASSERT_EQ(box.find("A save of W was interrupted on"), std::string::npos)
          << "asked about a save that only this program made\n" << session.rows(1, 25) << why;
      ASSERT_EQ(box.find("The copy made before the save of W is kept in"), std::string::npos)
          << "a copy that did not prove itself whole\n" << session.rows(1, 25) << why;
      if (box.find("The text of an interrupted save of W") != std::string::npos) {
        // The save's temporary file, whose text neither W nor a journal held.
        const bool incomplete = box.find("(incomplete)") != std::string::npos;
        const std::string text = keptText(dir_, "W");
        const bool fits = incomplete ? startOfASave(text) : savedState(text).value_or(0) > 0;
        EXPECT_TRUE(fits) << "the kept text holds no text that a save was writing" << (incomplete ? " (incomplete)" : "")
                          << ": " << shown(text) << "\n" << why;
        ++kept;
        session.keys("{Enter}");
        continue;
      }
      if (box.find("W has text kept from your session that ended") != std::string::npos) {
        const std::vector<std::string> onDisk = withoutEmptyLines(allLines(readAll(dir_ + "/W"), "\r\n"));
        ASSERT_TRUE(aside && withoutEmptyLines(*aside) != onDisk) << "offered a text that no journal held apart from W\n"
                                               << session.rows(1, 25) << why;
        session.keys("y{Enter}");
        recovered = true;
        continue;
      }
      FAIL() << "an unexpected screen on opening W\n" << session.rows(1, 25) << why;
    }
    ASSERT_NE(session.row(1).find("<W>"), std::string::npos) << session.rows(1, 25) << why;
    std::vector<std::string> expected = withoutEmptyLines(allLines(readAll(dir_ + "/W"), "\r\n"));
    if (aside && withoutEmptyLines(*aside) != expected) {
      ASSERT_TRUE(recovered) << "the journal's text was not offered\n" << session.rows(1, 25) << why;
      expected = *aside;
      ++tally_.recovered;
    }
    expectShown(session, expected, why);
    settled = readAll(dir_ + "/W");
    if (recovered) {
      // The kept text stays until its text is saved: F7 writes it into W.
      if (signal_ == SIGKILL) {
        ASSERT_EQ(listed(filesOf(dir_, killed_)), " .W" + markPart(killed_) + "journal") << "the journal taken\n" << why;
      } else {
        ASSERT_EQ(keptFiles(dir_, "W").size(), 1u) << "the kept text taken\n" << why;
        ++tally_.hangUpOffered;
      }
      session.keys("{F7}y{Enter}");
      ASSERT_NE(session.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << session.rows(1, 25) << why;
      ASSERT_EQ(shown(fileBytes(withoutEmptyLines(allLines(readAll(dir_ + "/W"), "\r\n")))),
                shown(fileBytes(withoutEmptyLines(expected))))
          << why;
      EXPECT_EQ(keptFiles(dir_, "W").size(), static_cast<size_t>(kept)) << "a saved text stays kept\n" << why;
    }
    expectNothingLeft(why);
    ::kill(session.pid(), SIGKILL);
    session.waitExit();
  }

  // The editor shows these lines (their trailing blanks aside).
  void expectShown(PtySession& session, const std::vector<std::string>& lines, const std::string& why) {
    for (size_t i = 0; i < lines.size() && i < 22; ++i) {
      const std::string row = trimmedRight(session.row(static_cast<int>(i) + 2).substr(0, 79));
      ASSERT_EQ(row, trimmedRight(lines[i])) << "line " << i + 1 << "\n" << session.rows(1, 25) << why;
    }
  }

  // Once the next start has dealt with them, nothing the killed process
  // wrote stays (claims, journals, temporary files, copies), and no kept
  // text of the catalog appears.
  void expectNothingLeft(const std::string& why) {
    EXPECT_EQ(listed(filesOf(dir_, killed_)), listed({})) << "left by the killed process\n" << why;
    for (const auto& e : fs::directory_iterator(dir_)) {
      const std::string name = e.path().filename().string();
      EXPECT_FALSE(name.starts_with("SPELL.idx") && name.ends_with(".save")) << name << "\n" << why;
    }
  }

  // ---- adding NEWX ----

  // From the catalog menu, adds NEWX with a description and types words in
  // it; the save (at most one: it ends the add) is sent at a random moment,
  // and the kill comes often within a few milliseconds of it.
  void addAndKill() {
    adding_ = true;
    inPlace_ = false;
    description_ = "words for week " + std::to_string(between(1, 52));
    PtySession session(dir_, {});
    // ADD NEW is two items above the menu's end.
    session.keys("{End}{Up}{Up}{Enter}" + kNewName + "{Enter}" + description_ + "{Enter}y{Enter}");
    const auto start = std::chrono::steady_clock::now();
    const auto killAt = killMoment();
    const bool saves = between(0, 2) != 0;
    const auto saveAt = start + (killAt - start) * between(0, 100) / 100;
    for (;;) {
      typeKey(session);
      const auto now = std::chrono::steady_clock::now();
      if (saves && now >= saveAt) {
        saved_.push_back(typed_);
        addSaved_ = true;
        session.sendNow("{F7}y{Enter}");
        std::this_thread::sleep_for(saveMoment());
        break;
      }
      if (now >= killAt) break;
    }
    kill(session);
  }

  void checkAdd() {
    std::string why = seen() + ", description \"" + description_ + "\"";
    const std::string path = dir_ + "/" + kNewName, line = kNewName + ", " + description_ + "\r\n";
    const std::string catalog = readAll(dir_ + "/SPELL.idx");
    ASSERT_TRUE(catalog == kCatalog || catalog == kCatalog + line)
        << "the catalog is neither as it was nor with NEWX's line once: " << shown(catalog) << "\n" << why;
    const bool listedAtKill = catalog != kCatalog;
    const bool written = fs::exists(path);
    const std::string atKill = readAll(path);
    if (written) {
      ASSERT_TRUE(addSaved_) << "NEWX written without a save\n" << why;
      ASSERT_EQ(shown(atKill), shown(fileBytes(textAfter({}, saved_[1])))) << "NEWX is not the save's text\n" << why;
    }
    ASSERT_TRUE(written || !listedAtKill) << "the catalog lists NEWX, which is not there\n" << why;
    Outcomes& out = tally_.at[listedAtKill ? kAddDone : written ? kAddBeforeLine : addSaved_ ? kAddBeforeFile : kAddTyping];
    ++out.kills;
    (written ? out.asSaved : out.asBefore)++;

    const std::vector<std::string> left = filesOf(dir_, killed_);
    const std::vector<std::string> journals = journalsLeft(dir_, left, ".");
    ASSERT_LE(journals.size(), 1u) << why;
    ASSERT_TRUE(journals.empty() || fs::path(journals[0]).filename().string().starts_with("." + kNewName + "."))
        << journals[0] << "\n" << why;
    std::optional<std::vector<std::string>> aside;
    if (!journals.empty()) {
      aside = journalText(journals[0]);
      ASSERT_TRUE(aside) << "a journal that is not whole: " << readAll(journals[0]) << "\n" << why;
      tally_.journalsAppended += readAll(journals[0]).find("\nchange 1 ") != std::string::npos;
      why += "; the journal's text \"" + shown(addKeptBytes(*aside)) + "\"";
      countJournal({}, withoutBlankLines(*aside), why);
      if (::testing::Test::HasFatalFailure()) return;
    }
    const int temporaries = temporariesOf(left, {kNewName, "SPELL.idx"});

    PtySession session(dir_, {});
    const std::string question = kNewName + " was being added (" + description_ + ") when the program ended.";
    const bool offered = session.row(12).find(" was being added") != std::string::npos;
    bool listedNow = listedAtKill;
    if (listedAtKill || !aside) {
      ASSERT_FALSE(offered) << "an add offered that " << (listedAtKill ? "the catalog lists" : "left no journal")
                            << "\n" << session.rows(1, 25) << why;
      // No journal: the add was killed before its text was put aside, and
      // so before its save began.
      ASSERT_TRUE(listedAtKill || !written) << "NEWX written, not listed, and nothing to offer it\n" << why;
    } else {
      ASSERT_TRUE(offered) << "the add's journal was not offered\n" << session.rows(1, 25) << why;
      EXPECT_NE(session.row(12).find(question), std::string::npos) << session.row(12) << "\n" << why;
      EXPECT_NE(session.row(13).find("Add it to the catalog (y/N)"), std::string::npos) << session.row(13);
      ++out.offered;
      const int answer = between(0, 7);
      if (answer < 4) {
        session.keys("y{Enter}");
        ASSERT_EQ(shown(readAll(dir_ + "/SPELL.idx")), shown(kCatalog + line)) << "y adds NEWX's line once\n" << why;
        ASSERT_EQ(shown(readAll(path)), shown(addSaveBytes(*aside))) << "NEWX after y\n" << why;
        EXPECT_EQ(keptFiles(dir_, kNewName), std::vector<std::string>{}) << why;
        listedNow = true;
        ++out.addedByY;
      } else {
        const std::string keys = answer < 6 ? "n{Enter}" : answer < 7 ? "{Enter}" : "{Esc}";
        session.keys(keys);
        // An Esc is told from the start of a key's sequence only after the
        // terminal's escape delay, in which the program waits with a timeout
        // that the session takes for quiet: its answer comes a moment later.
        for (int wait = 0; wait < 200 && session.row(12).find(" was being added") != std::string::npos; ++wait) {
          std::this_thread::sleep_for(milliseconds(5));
          session.waitQuiet();
        }
        SCOPED_TRACE("answered " + keys);
        EXPECT_NE(session.row(12).find("The text is kept in NEWX.20"), std::string::npos)
            << session.rows(1, 25) << why;
        EXPECT_NE(session.row(13).find("NEWX is not in the catalog."), std::string::npos) << session.rows(1, 25);
        ASSERT_EQ(shown(keptText(dir_, kNewName)), shown(addKeptBytes(*aside))) << "NEWX's kept text after n\n" << why;
        ASSERT_EQ(readAll(dir_ + "/SPELL.idx"), kCatalog) << why;
        ASSERT_EQ(fs::exists(path), written) << why;
        ASSERT_EQ(shown(readAll(path)), shown(atKill)) << "NEWX as the kill left it\n" << why;
        session.keys("{Enter}");
        ++out.keptByN;
      }
    }
    ASSERT_NE(session.rows(1, 25).find("Choose file to EDIT OR ADD"), std::string::npos) << session.rows(1, 25) << why;
    EXPECT_EQ(session.rows(1, 25).find(kNewName + " " + description_) != std::string::npos, listedNow)
        << session.rows(1, 25) << why;
    if (listedNow) {
      // NEWX opens as it is, nothing asked: a journal left after its line
      // holds what NEWX holds (after y, none is left), and so does a save's
      // temporary file.
      const std::string text = readAll(path);
      session.keys("{Down}{Down}{Enter}y{Enter}");
      ASSERT_NE(session.row(1).find("<NEWX>"), std::string::npos) << session.rows(1, 25) << why;
      expectShown(session, splitLines(text, "\r\n"), why);
      if (::testing::Test::HasFatalFailure()) return;
    }
    out.temporariesGone += temporaries - temporariesOf(filesOf(dir_, killed_), {kNewName, "SPELL.idx"});
    EXPECT_EQ(shown(readAll(dir_ + "/SPELL.idx")), shown(listedNow ? kCatalog + line : kCatalog)) << why;
    expectNothingLeft(why);
    ::kill(session.pid(), SIGKILL);
    session.waitExit();
  }

  std::mt19937& random_;
  Tally& tally_;
  std::string dir_;                  // the set's directory, made anew for each run
  pid_t killed_ = -1;                // the process killed
  int signal_ = SIGKILL;             // how it was ended
  bool adding_ = false;              // the run adds NEWX (else it types in W)
  bool inPlace_ = false;             // W has a second link: saves write it in place
  bool killedInSave_ = false;        // the kill came just after a save was sent
  bool addSaved_ = false;            // an add: its save was sent
  std::string description_;          // an add's
  std::string typed_;                // every character sent to the text, '\r' for Enter
  std::vector<std::string> saved_;   // what was typed when each save was sent ("" for none)
};

void printTally(const Tally& tally) {
  int kills = 0, before = 0, saved = 0, putBack = 0, copiesGone = 0, temporariesGone = 0, kept = 0;
  for (const Outcomes& o : tally.at) {
    kills += o.kills;
    before += o.asBefore;
    saved += o.asSaved;
    putBack += o.putBack;
    copiesGone += o.copiesGone;
    temporariesGone += o.temporariesGone;
    kept += o.keptAsSave;
  }
  std::cout << "crash test: " << tally.hangUps << " of them SIGHUP or SIGTERM: texts kept " << tally.hangUpKept
            << ", offered back and saved " << tally.hangUpOffered << "; kept texts left after the runs "
            << tally.keptLeft << " (adds answered n, Enter or Esc; texts of interrupted saves)\n";
  std::cout << "crash test: " << kills << " kills; W/NEWX as before " << before << ", as saved " << saved
            << "; journals " << tally.journals << " (" << tally.journalsAppended
            << " with records appended), W's offered and recovered " << tally.recovered
            << "; keys typed after the last journal point: at most " << tally.mostKeysAfterJournal << ", "
            << (tally.journals ? tally.keysAfterJournal / tally.journals : 0)
            << " on average; copies put back silently " << putBack << ", removed " << copiesGone
            << "; temporary files removed " << temporariesGone << ", kept beside W " << kept << "\n";
  std::cout << "crash test: per kill point: W after reopening (NEWX after the kill) as before or as saved; copies "
               "put back or removed and save's temporary files removed, all without a word; texts kept beside W; "
               "adds offered, added by y, kept beside NEWX by n, Enter or Esc\n";
  std::printf("crash test: %-31s %5s %6s %5s %8s %6s %6s %5s %7s %5s %5s\n", "kill point", "kills", "before", "saved",
              "put back", "copies", "temps", ".save", "offered", "y", "N");
  for (int k = 0; k < kKillPoints; ++k) {
    const Outcomes& o = tally.at[k];
    std::printf("crash test: %-31s %5d %6d %5d %8d %6d %6d %5d %7d %5d %5d\n", kKillPointNames[k], o.kills, o.asBefore,
                o.asSaved, o.putBack, o.copiesGone, o.temporariesGone, o.keptAsSave, o.offered, o.addedByY, o.keptByN);
  }
  std::fflush(stdout);
}

TEST(CrashE2e, AKillAtAnyMomentLosesNoSavedWordAndOffersTheRest) {
  const long long kills = setting("WORDSETS_CRASH_KILLS", 6);
  constexpr long long kDefaultSeed = 20261214;
  const auto seed = static_cast<unsigned>(setting("WORDSETS_CRASH_SEED", kDefaultSeed));
  std::cout << "crash test: seed " << seed << " (WORDSETS_CRASH_SEED=" << seed << " replays it), " << kills
            << " kills\n";
  std::mt19937 random(seed);
  Tally tally;
  CrashRun run(random, tally);
  for (long long i = 0; i < kills && !HasFatalFailure(); ++i) run.once(i);
  printTally(tally);
}

}  // namespace
}  // namespace wordsets::e2e
