// The real program killed with SIGKILL at seeded random moments of typing and
// saving, as an out-of-memory kill or a power cut would end it. After each
// kill: the word file is whole, as it was before or after one of the saves
// sent; a journal, where one was left, holds a text the user had at some
// moment (the words typed so far, in order); and opening the file again
// offers exactly that text, which y brings back into the editor.
//
// WORDSETS_CRASH_KILLS sets how many kills (a few by default; `make torture`
// runs a thousand) and WORDSETS_CRASH_SEED the seed, which is printed so that
// a failure replays.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "e2e/pty_session.h"

namespace wordsets::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

long long setting(const char* name, long long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoll(value) : otherwise;
}

std::vector<std::string> splitLines(const std::string& text, const std::string& end) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
    lines.push_back(text.substr(from, at - from));
  if (from < text.size()) lines.push_back(text.substr(from));
  // Lines of blanks are left out: the editor makes one now and then when keys
  // come faster than a person types (what this test looks at is the words).
  std::erase_if(lines, [](const std::string& l) { return l.find_first_not_of(' ') == std::string::npos; });
  return lines;
}

// The words file at the start, and the text once `typed` (characters, '\r'
// for Enter, all typed at the end of the last line) is in: its non-empty lines.
const std::vector<std::string> kFirstLines = {"w01", "w02", "w03", "w04", "w05", "w06", "w07", "w08"};

std::vector<std::string> textAfter(const std::string& typed) {
  std::vector<std::string> lines = kFirstLines;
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

// The text part of a journal: its lines after the header, before "end".
std::optional<std::vector<std::string>> journalLines(const std::string& path) {
  const std::string all = readAll(path);
  const size_t start = all.find("\n\n");
  if (start == std::string::npos || !all.ends_with("end\n")) return std::nullopt;
  return splitLines(all.substr(start + 2, all.size() - start - 6), "\n");
}

struct Tally {
  int kills = 0, wordFileAsBefore = 0, wordFileSaved = 0, journals = 0, recovered = 0, leftovers = 0, keptFromSave = 0, putBack = 0;
  long long keysAfterJournal = 0, mostKeysAfterJournal = 0;
};

class CrashRun {
 public:
  CrashRun(std::mt19937& random, Tally& tally) : random_(random), tally_(tally) {}

  void once() {
    const fs::path dir = fs::temp_directory_path() / ("wordsets-crash-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "SPELL.idx", std::ios::binary) << "W, words\r\n";
    std::ofstream(dir / "W", std::ios::binary) << fileBytes(kFirstLines);
    // A second link makes every save write W in place, behind a copy of it.
    inPlace_ = between(0, 2) == 0;
    if (inPlace_) fs::create_hard_link(dir / "W", dir / "W.link");
    typeAndKill(dir.string());
    check(dir.string());
    fs::remove_all(dir);
  }

 private:
  // The keys that put the cursor after the last of n lines.
  static std::string toLastLine(size_t n) {
    std::string keys;
    for (size_t i = 1; i < n; ++i) keys += "{Down}";
    return keys + "{End}";
  }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Types words on new lines at the end of W, saving now and then, until the
  // moment chosen for the kill (often just after a save began).
  void typeAndKill(const std::string& dir) {
    PtySession session(dir, {});
    session.keys("{Enter}y{Enter}" + toLastLine(kFirstLines.size()));
    const bool longRun = between(0, 9) < 6;  // long enough to put the text aside at least once
    const auto killAt = std::chrono::steady_clock::now() + milliseconds(longRun ? between(1800, 2800) : between(0, 400));
    const bool killInSave = between(0, 4) == 0;
    saved_ = {""};
    typed_.clear();
    for (;;) {
      if (!typed_.empty() && between(0, 149) == 0) {
        saved_.push_back(typed_);
        // Back in: an Enter typed last made a line that the save dropped, so
        // the next word needs a new one again.
        session.sendNow("{F7}y{Enter}{Enter}y{Enter}" + toLastLine(textAfter(typed_).size()) +
                        (typed_.back() == '\r' ? "{Enter}" : ""));
        if (killInSave) {
          std::this_thread::sleep_for(std::chrono::microseconds(between(0, 8000)));
          break;
        }
      }
      // Words on lines of their own (an Enter on an empty line would make a line of blanks).
      const bool enter = typed_.empty() || (typed_.back() != '\r' && between(0, 5) == 0);
      const std::string key = enter ? "\r" : std::string(1, char('a' + between(0, 25)));
      session.sendNow(key == "\r" ? "{Enter}" : key);
      typed_ += key;
      std::this_thread::sleep_for(milliseconds(between(2, 30)));
      if (std::chrono::steady_clock::now() >= killAt) break;
    }
    ::kill(session.pid(), SIGKILL);
    session.waitExit();
    ++tally_.kills;
  }

  void check(const std::string& dir) {
    std::string sends;
    for (const std::string& t : saved_) sends += " \"" + shown(t) + "\"";
    const std::string seen = "after typing \"" + shown(typed_) + "\", saves sent at" + sends;
    // W: as before, or as one of the saves sent wrote it, whole (written in
    // place, once the copy made before the write is put back).
    std::string word = readAll(dir + "/W");
    if (!inPlace_) { ASSERT_TRUE(savedState(word)) << "W is no whole text: " << shown(word) << "\n" << seen; }

    std::vector<std::string> journals;
    for (const auto& e : fs::directory_iterator(dir)) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".journal")) journals.push_back(e.path().string());
      if (name.starts_with(".W.") && !name.ends_with(".journal") && !name.ends_with(".claim")) ++tally_.leftovers;
    }
    ASSERT_LE(journals.size(), 1u) << seen;
    std::optional<std::vector<std::string>> aside;
    if (!journals.empty()) {
      aside = journalLines(journals[0]);
      ASSERT_TRUE(aside) << "a journal that is not whole: " << readAll(journals[0]) << "\n" << seen;
      // Some prefix of what was typed, in order.
      size_t k = 0;
      while (k <= typed_.size() && textAfter(typed_.substr(0, k)) != *aside) ++k;
      ASSERT_LE(k, typed_.size()) << "the journal holds a text the user never had\n" << seen;
      ++tally_.journals;
      const long long after = static_cast<long long>(typed_.size() - k);
      tally_.keysAfterJournal += after;
      tally_.mostKeysAfterJournal = std::max(tally_.mostKeysAfterJournal, after);
    }
    reopen(dir, aside, seen);
    word = readAll(dir + "/W");
    const std::optional<size_t> save = savedState(word);
    ASSERT_TRUE(save) << "W is no whole text: " << shown(word) << "\n" << seen;
    (*save == 0 ? tally_.wordFileAsBefore : tally_.wordFileSaved)++;
    if (inPlace_) { EXPECT_EQ(readAll(dir + "/W.link"), word) << "the link and W are one file\n" << seen; }
  }

  // Which save (0: none) left W as it is; nothing for a text no save wrote.
  std::optional<size_t> savedState(const std::string& word) const {
    for (size_t i = 0; i < saved_.size(); ++i)
      if (textAfter(saved_[i]) == splitLines(word, "\r\n") && word.ends_with("\r\n")) return i;
    return std::nullopt;
  }

  // Opening W again: the journal's text is offered when W does not hold it,
  // and y shows it in the editor.
  void reopen(const std::string& dir, const std::optional<std::vector<std::string>>& aside, const std::string& seen) {
    PtySession session(dir, {});
    session.keys("{Enter}y{Enter}");
    if (session.row(12).find("A save of W was interrupted on") != std::string::npos) {
      ASSERT_TRUE(inPlace_) << "only a save in place makes a copy first\n" << seen;
      session.keys("y{Enter}");
      ++tally_.putBack;
    }
    if (session.row(12).find("The text of an interrupted save of W is kept in") != std::string::npos) {
      // The save's temporary file, whose text neither W nor a journal held.
      const std::string kept = readAll(dir + "/W.save");
      ASSERT_TRUE(std::any_of(saved_.begin() + 1, saved_.end(),
                              [&](const std::string& t) { return textAfter(t) == splitLines(kept, "\r\n"); }))
          << "W.save holds no text that a save was writing: " << shown(kept) << "\n" << seen;
      ++tally_.keptFromSave;
      session.keys("{Enter}");
    }
    std::vector<std::string> expected = splitLines(readAll(dir + "/W"), "\r\n");
    if (aside && *aside != expected) {
      ASSERT_NE(session.row(12).find("W has unsaved text from a session that ended"), std::string::npos)
          << session.rows(1, 25) << seen;
      session.keys("y{Enter}");
      expected = *aside;
      ++tally_.recovered;
    }
    for (size_t i = 0; i < expected.size() && i < 22; ++i) {
      std::string shown = session.row(static_cast<int>(i) + 2).substr(0, 79);
      shown.erase(shown.find_last_not_of(' ') + 1);
      ASSERT_EQ(shown, expected[i]) << "line " << i + 1 << "\n" << session.rows(1, 25) << seen;
    }
    ::kill(session.pid(), SIGKILL);
    session.waitExit();
  }

  std::mt19937& random_;
  Tally& tally_;
  bool inPlace_ = false;             // W has a second link: saves write it in place
  std::string typed_;                // every character sent to the text, '\r' for Enter
  std::vector<std::string> saved_;   // what was typed when each save was sent ("" for none)
};

TEST(CrashE2e, AKillAtAnyMomentLosesNoSavedWordAndOffersTheRest) {
  const long long kills = setting("WORDSETS_CRASH_KILLS", 6);
  const auto seed = static_cast<unsigned>(setting("WORDSETS_CRASH_SEED", std::random_device{}()));
  std::cout << "crash test: seed " << seed << " (WORDSETS_CRASH_SEED=" << seed << " replays it), " << kills
            << " kills\n";
  std::mt19937 random(seed);
  Tally tally;
  CrashRun run(random, tally);
  for (long long i = 0; i < kills && !HasFatalFailure(); ++i) run.once();
  std::cout << "crash test: " << tally.kills << " kills; W as before " << tally.wordFileAsBefore << ", as saved "
            << tally.wordFileSaved << "; journals " << tally.journals << ", offered and recovered " << tally.recovered
            << "; keys typed after the last journal point: at most " << tally.mostKeysAfterJournal << ", "
            << (tally.journals ? tally.keysAfterJournal / tally.journals : 0)
            << " on average; temporary files left by a save: " << tally.leftovers << ", their text kept as W.save "
            << tally.keptFromSave << "; saves in place interrupted and put back " << tally.putBack << "\n";
}

}  // namespace
}  // namespace wordsets::e2e
