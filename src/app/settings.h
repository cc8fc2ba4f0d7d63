// What the command line and the environment choose for a run: made once in
// main (settingsFrom) and handed down to every flow that needs it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "files/text_files.h"
#include "safety/said_once.h"
#include "text/text.h"

namespace wordsets {

struct Settings {
  std::string catalogMode = "SPELL";        // "TYPE" or "SPELL": names the catalog file
  Encoding plainEncoding = Encoding::Utf8;  // new and plain-ASCII files (--cp437 / WORDSETS_ENCODING)
  ReadAs readAs = ReadAs::Guess;            // files without a byte-order mark (--read-as / WORDSETS_READ_AS)

  // What the run learns from the user as it goes, in the catalog loop's own
  // copy (a restart begins afresh):
  std::optional<ReadAs> catalogReadAs;  // how a mixed catalog is read, once the user was asked
  bool toldReadAs = false;              // a file guessed to be code page 437 was named, with --read-as
  std::string locksRefused;             // why a change of the catalog found no lock ("": it had one)
  bool toldNoLocks = false;             // the user was told so
  SaidOnce said{};                      // files left alone, named once a run

  std::string catalogFileName() const { return catalogMode + ".idx"; }
  // The catalog's lock file beside it (SPELL.idx.lock, TYPE.idx.lock): a
  // permanent empty file, never removed, whose lock every copy of the program
  // takes to read the catalog (shared: a catalog written in place is not
  // whole until its write ends) or to change it (exclusive).
  std::string catalogLockName() const { return catalogFileName() + ".lock"; }
};

// The environment as settingsFrom reads it: std::getenv, or a test's own.
using EnvironmentLookup = std::function<const char*(const char*)>;

// The settings of the arguments after the program's name (joined by blanks)
// and the environment; `error` says what is wrong with a value, which main
// reports before the terminal is taken.
struct SettingsChoice {
  Settings settings;
  std::string error;  // empty when nothing is wrong
};
SettingsChoice settingsFrom(const std::string& arguments, const EnvironmentLookup& environment);

// The mode word for a command line: "TYPE" if it contains TYPE (in any
// case), else "SPELL".
std::string catalogModeFor(const std::string& arguments);

// How files without a byte-order mark are read: --read-as
// cp437|utf8|latin1|cp1252 (or --read-as=...) on the command line, else the
// environment's WORDSETS_READ_AS, else guessed. Another value is an error.
struct ReadAsChoice {
  ReadAs readAs = ReadAs::Guess;
  std::string error;  // what is wrong; empty when nothing is
};
ReadAsChoice readAsChoice(const std::string& arguments, const char* environment);

// The encoding of new and plain-ASCII files: code page 437 for --cp437 on
// the command line, else what the environment's WORDSETS_ENCODING names
// (cp437, utf8, latin1, cp1252), else UTF-8. An unknown value is an error,
// reported as a wrong --read-as is.
struct NewFileEncodingChoice {
  Encoding encoding = Encoding::Utf8;
  std::string error;  // what is wrong; empty when nothing is
};
NewFileEncodingChoice newFileEncodingChoice(const std::string& arguments, const char* environment);

}  // namespace wordsets
