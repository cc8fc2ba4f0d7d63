// Disk faults at every step of every write, and bad input files: the old
// file stays byte for byte, no temporary file is left, the failure is shown,
// and the user's text is kept.
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "app/catalog_loop.h"
#include "console/console.h"
#include "files/text_files.h"
#include "flow/editor_support.h"

namespace wordsets::test {
namespace {

// A text of 1000 lines of 70 characters: more than one buffer's worth, so
// that a save writes more than once.
std::string bigWordFile() {
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += std::string(70, static_cast<char>('a' + i % 26)) + "\r\n";
  return bytes;
}

class FaultsTest : public EditorTest {
 protected:
  int pass(const std::string& script) {
    keys(script);
    return run([this] { return catalogLoop(editor_, settings_); });
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    // The catalog's lock file is there for good once the catalog was read: no leftover.
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != "SPELL.idx.lock") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct Fault {
  const char* name;
  FileStep step;
  int nth;
  int err;
  int code;
};

constexpr Fault kFaults[] = {
    {"open", FileStep::Open, 1, EACCES, 70},
    {"first write", FileStep::Write, 1, ENOSPC, 61},
    {"second write", FileStep::Write, 2, ENOSPC, 61},
    {"flush", FileStep::Flush, 1, EIO, 57},
    {"sync", FileStep::Sync, 1, EIO, 57},
    {"rename", FileStep::Rename, 1, EROFS, 70},
};

const char* const kCatalog = "W, words\r\nV, v\r\n";

TEST_F(FaultsTest, EveryWriteOfEveryFlowAtEveryStep) {
  struct Flow {
    const char* name;
    std::string script;   // up to the message that reports the failure
    const char* message;  // what row 12 shows then
    std::vector<std::string> filesAfter;
    std::string catalogAfter;
  } flows[] = {
      {"edit flow save", "{Enter}y\rX{F7}y\r", "Error Detected Ref:", {"SPELL.idx", "W"}, kCatalog},
      {"add flow word file",
       "{Down}{Down}{Enter}NEW\rd\ry\rnew{F7}y\r",
       "Error Detected Ref:",
       {"SPELL.idx", "W"},
       kCatalog},
      // The catalog goes first; the word file stays with its line.
      {"delete flow catalog",
       "{Down}{Down}{Down}{Enter}{Enter}y\r",
       "Could not rewrite SPELL.idx:",
       {"SPELL.idx", "W"},
       kCatalog},
  };
  int cases = 0;
  for (const Flow& flow : flows) {
    for (const Fault& step : kFaults) {
      if (step.nth == 2 && std::string(flow.name) != "edit flow save") continue;  // only the big text writes twice
      for (const auto& f : files()) std::filesystem::remove(f);
      writeFile("SPELL.idx", kCatalog);
      writeFile("W", bigWordFile());
      injectFileFault(step.step, step.nth, step.err);
      pass(flow.script);
      clearFileFault();
      ++cases;
      const std::string where = std::string(flow.name) + " / " + step.name;
      EXPECT_TRUE(rowHas(12, flow.message)) << where << ": " << screenRow(12);
      EXPECT_EQ(files(), flow.filesAfter) << where << ": a temporary file was left";
      EXPECT_EQ(readFile("SPELL.idx"), flow.catalogAfter) << where;
      if (std::filesystem::exists("W")) {
        EXPECT_EQ(readFile("W"), bigWordFile()) << where;
      }
    }
  }
  EXPECT_EQ(cases, 16);
}

TEST_F(FaultsTest, TheAddFlowsCatalogWriteAtEveryStep) {
  for (const Fault& step : kFaults) {
    if (step.nth == 2) continue;
    for (const auto& f : files()) std::filesystem::remove(f);
    writeFile("SPELL.idx", "W, words\r\n");
    // Every step runs for the word file first: the catalog's is the second.
    injectFileFault(step.step, 2, step.err);
      runInSteps([this] { return catalogPass(editor_, settings_, 0); },
               {
                   {"{Down}{Enter}NEW\rd\ry\rnew{F7}y\r",
                    {{12, "Error Detected Ref: " + std::to_string(step.code) + ": 203"}},
                    kWaitingForKeys,
                    [&] {
                      clearFileFault();
                      EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\n") << step.name;
                      // The text is still held, and so in its journal until it is saved.
                      std::vector<std::string> now = files();
                      EXPECT_TRUE(now.size() == 3 && now[0].ends_with(".journal")) << step.name;
                      std::erase_if(now, [](const std::string& f) { return f.ends_with(".journal"); });
                      EXPECT_EQ(now, (std::vector<std::string>{"NEW", "SPELL.idx"})) << step.name;
                    }},
                   // The text is still there: the editor comes back, and saving again works.
                   {"\r", {{2, "new"}}},
                   {"{F7}y\r", {}, kReturned},
               });
    EXPECT_EQ(readFile("SPELL.idx"), "W, words\r\nNEW, d\r\n") << step.name;
    EXPECT_EQ(files(), (std::vector<std::string>{"NEW", "SPELL.idx"})) << step.name;
  }
}

TEST_F(FaultsTest, TheTextIsKeptAfterTheFailedSave) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  injectFileFault(FileStep::Sync, 1, EIO);
  runInSteps([this] { return catalogLoop(editor_, settings_); },
             {
                 {"{Enter}y\rX{F7}y\r", {{12, "Error Detected Ref: 57: 403"}}},
                 {"\r", {{2, "Xat"}}},  // the editor runs again with the text
                 {"{F7}y\r{Esc}", {}, 0},
             });
  EXPECT_EQ(readFile("W"), "Xat\r\n");
}

// After a merge, a failed save is no longer the editor's to handle: the
// program keeps the text in a file and starts afresh.
TEST_F(FaultsTest, AFailedSaveAfterAMergeRestartsWithTheTextKept) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  injectFileFault(FileStep::Sync, 1, EIO);
  runInSteps([this] { return catalogLoop(editor_, settings_); },
             {
                 {"{Enter}y\rX{F5}NOPE\r\r{F7}y\r",
                  {{12, "Error Detected Ref: 57: 403"}, {13, "Text kept in W.20"}}},
                 {"\r", {}, kRestarted},
             });
  EXPECT_EQ(readFile("W"), "cat\r\n");
  EXPECT_EQ(keptText("W"), "Xat\r\n");
  ASSERT_EQ(keptFiles("W").size(), 1u);
  EXPECT_EQ(files(), (std::vector<std::string>{"." + keptFiles("W")[0] + ".about", "SPELL.idx", "W", keptFiles("W")[0]}));
}

TEST_F(FaultsTest, KeepingTheTextCanFailToo) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", "cat\r\n");
  const std::string script = "{Enter}y\r{F5}NOPE\r\r{Fail 9}";
  for (const Fault& step : kFaults) {
    if (step.nth == 2) continue;
    for (const auto& f : files())
      if (f != "SPELL.idx" && f != "W") std::filesystem::remove(f);
    injectFileFault(step.step, 1, step.err);
    pass(script);
    clearFileFault();
    // A directory that refuses a new file sends the copy to the state
    // directory; a full or failing disk is reported.
    const bool refused = step.code == 70;
    EXPECT_TRUE(rowHas(13, refused ? "Text kept in " + stateDir().substr(0, 20) : "Text NOT kept:"))
        << step.name << ": " << screenRow(13);
    EXPECT_EQ(files(), (std::vector<std::string>{"SPELL.idx", "W"})) << step.name;
    std::filesystem::remove_all(stateDir());
  }
}

TEST_F(FaultsTest, ARealFileSizeLimit) {
  writeFile("SPELL.idx", "W, words\r\n");
  writeFile("W", bigWordFile());
  struct rlimit old {};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  pass("{Enter}y\rX{F7}y\r");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(rowHas(12, "Error Detected Ref: 61: 403"));
  EXPECT_EQ(readFile("W"), bigWordFile());
  EXPECT_EQ(files(), (std::vector<std::string>{"SPELL.idx", "W"}));
}

TEST_F(FaultsTest, BadWordFiles) {
  std::string tenMegabytes;
  for (int i = 0; i < 200000; ++i) tenMegabytes += "line " + std::to_string(i) + " of a long list of words\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    int lineCount;
    std::string first;
    bool asks;  // saving would lose something: asked before the editor opens
    bool told = false;  // read as code page 437 by a guess: said first, once a run
  } cases[] = {
      {"NUL bytes", std::string("c\0at\r\n\0\r\ndog", 12), 2, "cat", true},
      {"code 26 in the middle",
       "cat\r\n\x1a"
       "dog\r\n",
       1, "cat", true},
      {"code 26 at the end", "cat\r\n\x1a", 1, "cat", false},
      {"code page 437 bytes", "caf\x82\xff\r\n", 1, "caf\u00e9\u00a0", false, true},
      {"mixed line ends", "a\r\nb\nc\rd", 4, "a", false},
      {"an empty file", "", 0, "", false},
      {"a 1 MiB line", std::string(1 << 20, 'w') + "\r\nend\r\n", 2, std::string(79, 'w'), true},
      {"200,000 lines", tenMegabytes, 1000, "line 0 of a long list of words", true},
  };
  for (const Case& c : cases) {
    writeFile("SPELL.idx", "W, words\r\n");
    writeFile("W", c.bytes);
    pass("{Enter}y\r");
    if (c.told) {
      EXPECT_TRUE(rowHas(12, "W is read as code page 437")) << c.name;
      settings_.toldReadAs = true;  // the note is said once a run (each pass here is a run of its own)
      pass("{Enter}y\r");
    }
    EXPECT_EQ(screenRow(12).find("Saving would lose") != std::string::npos, c.asks) << c.name;
    if (c.asks) pass("{Enter}y\ry\r");
    EXPECT_TRUE(rowHas(1, "Used  " + std::to_string(c.lineCount) + "  of")) << c.name;
    EXPECT_EQ(lines().empty() ? "" : lines()[0], c.first) << c.name;
  }
  std::filesystem::create_directory("DIR");
  writeFile("SPELL.idx", "DIR, a directory\r\n");
  pass("{Enter}y\r");
  EXPECT_TRUE(rowHas(12, "ERROR READING FILE DIR"));
  writeFile("SPELL.idx", "caf\xe9 list, x\r\n");
  writeFile("caf\xe9 list", "word\r\n");
  pass("{Enter}y\r");
  EXPECT_EQ(shownRow(2), "word") << "a name with a blank and a byte above 127";
}

TEST_F(FaultsTest, BadCatalogs) {
  struct Case {
    const char* name;
    std::string bytes;
    int entries;  // -1: refused
  } cases[] = {
      {"NUL and high bytes", std::string("W\0, w\xe9rds\r\n", 12), 1},
      {"code 26 ends it",
       "A, a\r\n\x1a"
       "garbage without comma",
       1},
      {"LF line ends", "A, a\nB, b\n", 2},
      {"a very long line", "A, " + std::string(1 << 20, 'd') + "\r\n", 1},
      {"200,000 lines",
       [] {
         std::string s;
         for (int i = 0; i < 200000; ++i) s += "W" + std::to_string(i) + ", words\r\n";
         return s;
       }(),
       -1},
  };
  settings_.toldReadAs = true;  // the note on a code page 437 catalog is EncodingsTest's
  for (const Case& c : cases) {
    writeFile("SPELL.idx", c.bytes);
    keys("");
    run([this] { return catalogPass(editor_, settings_, 0); });
    if (c.entries < 0) {
      EXPECT_TRUE(rowHas(1, "ERROR IN SPELL.IDX FILE")) << c.name;
    } else {
      EXPECT_EQ(catalogNow().count(), c.entries) << c.name;
    }
  }
  std::filesystem::remove("SPELL.idx");
  std::filesystem::create_directory("SPELL.idx");
  keys("");
  run([this] { return catalogPass(editor_, settings_, 0); });
  EXPECT_TRUE(rowHas(1, "SPELL.IDX FILE NOT FOUND"));
}

}  // namespace
}  // namespace wordsets::test
