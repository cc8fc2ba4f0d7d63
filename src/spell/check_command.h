// wordsets --check: the words of a set's word files against its
// dictionaries, from the command line, for scripts. It needs no terminal and
// writes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/text_files.h"
#include "spell/set_settings.h"

namespace wordsets {

// Whether the command line (the arguments after the program's name) asks
// for --check.
bool isCheckCommand(const std::vector<std::string>& arguments);

// wordsets --check [MODE] [NAME...] [--lang xx_YY[,...]] [--suggest]
// (--read-as and --cp437 are taken too: main reads the first, and the
// second is about writing). MODE is SPELL or TYPE, in any case, when it is
// the first word after --check; every other word is a file name of the
// catalog ("--" ends the options, for a name that begins with "--").
struct CheckArguments {
  std::string mode = "SPELL";
  std::vector<std::string> names;                     // none: every file of the catalog
  std::optional<std::vector<std::string>> languages;  // --lang: the set's languages for this run
  bool suggest = false;                               // --suggest
  std::string error;                                  // what is wrong with the command line; empty when nothing
};
CheckArguments parseCheckArguments(const std::vector<std::string>& arguments);

// A word file to check.
struct CheckFile {
  std::string name;     // as the catalog gives it (UTF-8): what the output names
  std::string path;     // its name on disk
  std::string problem;  // why it cannot be checked ("LEVEL9 is not in SPELL.idx"); empty when it can
};

struct CheckRequest {
  std::string mode = "SPELL";
  std::vector<CheckFile> files;
  std::optional<std::vector<std::string>> languages;  // --lang: instead of every language the set names
  SetLanguages setLanguages;
  AcceptedWords accepted;
  bool suggest = false;
  ReadAs readAs = ReadAs::Guess;
  std::vector<std::string> directories;  // where dictionaries are looked for
  bool lookForCopies = true;             // false: the directory holds no copy of an interrupted save
};

// Where the lines go: standard output (`report`) and standard error
// (`note`, which puts "wordsets: " before each).
struct CheckOutput {
  std::function<void(const std::string&)> report;
  std::function<void(const std::string&)> note;
};

// The most suggestions shown for a word.
constexpr size_t kMostSuggestions = 8;

// Checks the files in their order and reports one line per word that no
// dictionary of the file accepts, nor the set: "FILE:LINE:COLUMN: WORD"
// (LINE as the file counts them, COLUMN in characters), with
// " -> SUGGESTION, ..." under --suggest when there are any. A file's
// languages are --lang's, else its own line's, else the set's. Said on
// standard error, each once: a file that cannot be read, or that would need
// a question to be read (and is not checked); a dictionary that is not
// installed, naming the package that has it, or that is broken, naming the
// file and line, with the files not checked for want of it; the files that
// have no language (for the whole set: that SPELL.lang names none); a word
// longer than the dictionaries take. A set whose languages file names no
// language at all (and no --lang) is said to have none even when it has no
// file. Returns the exit status: 2 after any of these but the long word (no
// error: the word is not accepted), else 1 when a word was not accepted,
// else 0.
int runCheck(const CheckRequest& request, const CheckOutput& output);

}  // namespace wordsets
