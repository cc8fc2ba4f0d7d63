// The real program's --check: no terminal (standard input from /dev/null, no
// TERM), its lines on standard output, its messages on standard error and
// its exit status, against the hand-written test dictionaries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace wordsets::e2e {
namespace {

namespace fs = std::filesystem;

struct Finished {
  int status = -1;
  std::string out, err;
};

// Reads until end of file or a read error; end of file comes only once every write end of the pipe
// is closed, which is why the parent closes out[1] and err[1] before draining.
std::string drain(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  return text;
}

// Runs the binary in `dir` with the arguments and only the environment given.
Finished runWordsets(const std::string& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env) {
  int out[2], err[2];
  // When a pipe cannot be made, the run comes back with status -1 and empty texts, so the test
  // fails on its expectations.
  if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
  const pid_t pid = ::fork();
  // In the child, standard input comes from /dev/null, so the program finds no terminal, and
  // standard output and standard error go into the pipes' write ends.
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    ::close(out[0]);
    ::close(err[0]);
    // Exit statuses 126 (no directory) and 127 (execve failed) keep these failures apart from the
    // program's own 0, 1 and 2.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // The pointers into args and env stay valid up to execve, since both vectors live in this same
    // frame.
    std::vector<char*> argv{const_cast<char*>(WORDSETS_BINARY)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Only the strings given make the environment, so TERM, HOME and PATH are all absent.
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    ::execve(WORDSETS_BINARY, argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  Finished run;
  run.out = drain(out[0]);  // small outputs: the pipe's room holds standard error meanwhile
  run.err = drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A run ended by a signal counts as 128 plus its number; SIGKILL (9) gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class CheckE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and a clock count give each test its own directory, even when tests run side
    // by side.
    dir_ = (fs::temp_directory_path() / ("wordsets-check-e2e-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
               .string();
    fs::create_directories(dir_);
    // Catalog lines are "name, description" with CRLF ends; "My List" checks a name that holds a
    // space.
    write("SPELL.idx", "LEVEL1, Level 1\r\nMy List, colours\r\nFRENCH, accents\r\n");
    // The line with no name gives the language of every file that has none of its own; FRENCH has
    // fr_TEST.
    write("SPELL.lang", ", en_TEST\r\nFRENCH, fr_TEST\r\n");
    write("LEVEL1", "cat dog\r\n\r\nthe recieve grey\r\n");
    write("My List", "colours, berries.\r\nColor\r\n");
    write("FRENCH", "\xC3\xA9l\xC3\xA8ve h\xC3\xB4tel\r\nhotel\r\n");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  // Taken before and after the runs, to show that --check writes no file of its own.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }
  Finished check(const std::vector<std::string>& args) {
    // Only two variables reach the program: the dictionaries' folder, fixed at build time, and a
    // UTF-8 locale.
    return runWordsets(dir_, args, {"WORDSETS_DICTIONARIES=" WORDSETS_TEST_DICTIONARIES, "LANG=C.UTF-8"});
  }
  std::string dir_;
};

TEST_F(CheckE2e, OutputAndExitStatuses) {
  const std::set<std::string> before = listing();
  // With no names, every file in SPELL.idx is checked in catalog order; a flagged word gives
  // status 1.
  Finished run = check({"--check"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "LEVEL1:3:5: recieve\nMy List:2:1: Color\nFRENCH:2:1: hotel\n");
  EXPECT_EQ(run.err, "");

  // The output follows the order of the names given, FRENCH before LEVEL1, and each flagged word
  // is followed by its suggestion.
  run = check({"--check", "--suggest", "FRENCH", "LEVEL1"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "FRENCH:2:1: hotel -> h\xC3\xB4tel") << run.out;
  EXPECT_EQ(run.out.substr(run.out.find('\n') + 1), "LEVEL1:3:5: recieve -> receive\n");

  write("LEVEL1", "the receive grey\r\n");
  write("SPELL.accepted", "color\r\nhotel\r\n");
  // The mode's name is matched without case, and SPELL.accepted's "color" also accepts "Color".
  run = check({"--check", "spell"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "");

  // Setup and usage errors give status 2, a message on standard error and nothing on standard
  // output.
  run = check({"--check", "TYPE"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "wordsets: no TYPE.idx here: run wordsets --check in the folder that holds the set\n");

  write("TYPE.idx", "HOMEROW, home row\r\n");
  write("HOMEROW", "asdf jkl;\r\n");
  run = check({"--check", "type"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "wordsets: no language for the TYPE set: TYPE.lang names none; name one there (a line \", en_GB\") or "
            "give --lang en_GB\n");
  run = check({"--check", "type", "--lang", "en_TEST"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "HOMEROW:1:1: asdf\nHOMEROW:1:6: jkl\n");

  // The message names every file that was left unchecked.
  run = check({"--check", "--lang=en_GB"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, std::string("wordsets: no dictionary en_GB in ") + WORDSETS_TEST_DICTIONARIES +
                         ": install hunspell-en-gb (apt-get install hunspell-en-gb); not checked: LEVEL1, My List "
                         "and FRENCH\n");

  run = check({"--check", "LEVEL9"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "wordsets: LEVEL9 is not in SPELL.idx\n");

  run = check({"--check", "--read-as", "koi8"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "wordsets: --read-as takes cp437, utf8, latin1 or cp1252, not 'koi8'\n");

  std::set<std::string> after = listing();
  // These files the test wrote itself; every other name must be unchanged.
  for (const char* made : {"SPELL.accepted", "TYPE.idx", "HOMEROW"}) after.erase(made);
  EXPECT_EQ(after, before) << "--check writes nothing: no lock file, no journal, no claim";
}

TEST_F(CheckE2e, AFileThatWouldNeedAQuestion) {
  // Byte EF is not valid UTF-8 here; that file is skipped, the others are still checked, and the
  // run ends with status 2.
  write("My List", "colours\r\nna\xEFve caf\xC3\xA9\r\n");
  Finished run = check({"--check"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "LEVEL1:3:5: recieve\nFRENCH:2:1: hotel\n");
  EXPECT_EQ(run.err,
            "wordsets: My List: Line 2 is not UTF-8 (byte EF). wordsets asks how to read it: open it in wordsets, or "
            "choose with --read-as cp437 or --read-as utf8\n");
}

TEST_F(CheckE2e, HelpNamesIt) {
  const Finished run = check({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("wordsets --check [MODE] [NAME...]"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace wordsets::e2e
