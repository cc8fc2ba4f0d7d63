// End-to-end harness: runs the real wordsets binary in a pseudo-terminal of
// 25 x 80 and reads its screen back through libvterm. A key script goes in
// (the same names as the flow tests: "{Down}{Enter}y"; "{Paste}text{/Paste}"
// is pasted as libvterm pastes: framed by the bracketed-paste markers only
// when the program turned the mode on); screen rows, colours, the bytes the
// program wrote and its exit status come out.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include "text/charsets.h"

#include <string>
#include <vector>

namespace wordsets::e2e {

// Who the program runs as, when not as the test itself (which must be root).
struct RunAs {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;  // supplementary groups
};

// The program as if on another machine that shares the set's folder: its
// own host name, boot id and process numbers (UTS, mount and PID
// namespaces; it runs as process 1 of its own), or on a share without a
// lock service (flock answers ENOLCK, through a seccomp filter). Needs root;
// machineSupport says whether this one allows it.
struct Machine {
  std::string host;        // its host name; "": this machine's
  std::string bootIdFile;  // bind-mounted over /proc/sys/kernel/random/boot_id; "": none
  bool noLocks = false;
};
// Why the machine cannot be made here ("": it can).
std::string machineSupport(const Machine& machine);

// What the program is to be waiting for when a step is over: a key (as
// usual), or a lock that another copy (or the test) holds.
enum class Wait { ForKey, ForLock };

class PtySession {
 public:
  // Starts the binary in `dir` with the arguments and a fixed environment
  // (TERM=xterm-256color, LANG=C.UTF-8) plus `extraEnv` ("NAME=value").
  // The terminal is told the locale's character set, as a terminal would
  // be: in an 8-bit locale (LANG=fr_FR.ISO-8859-1) it shows the program's
  // bytes as that set's characters and sends typed ones in it (libvterm
  // speaks UTF-8 alone: the bytes are converted on the way in and out).
  // `program` is another terminal program to run the same way (the peers
  // benchmark); empty: wordsets.
  PtySession(const std::string& dir, const std::vector<std::string>& args,
             const std::vector<std::string>& extraEnv = {}, const RunAs* as = nullptr, const std::string& program = {},
             const Machine* machine = nullptr);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Sends the keys of a script, then waits until the program is quiet again.
  void keys(const std::string& script, Wait until = Wait::ForKey);
  // Sends the keys of a script and goes on at once (a crash test kills the
  // program at moments of its choosing).
  void sendNow(const std::string& script);
  // Sends raw bytes as the terminal would (in its own set: no conversion), then waits.
  void sendBytes(const std::string& bytes);
  // Waits until the program has read all input and sleeps waiting for more
  // (or for a lock), or has ended, with all its output drained into the emulator.
  void waitQuiet(Wait until = Wait::ForKey);

  std::string row(int r) const;  // 1-based, UTF-8, 80 cells
  std::string rows(int from, int to) const;
  std::string colour(int r, int c) const;  // "fg/bg" in PC palette numbers
  bool underlined(int r, int c) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }

  size_t bytesWritten() const { return output_.size(); }  // all output so far
  std::string outputSince(size_t mark) const { return output_.substr(mark); }
  bool running();
  int waitExit();  // exit status, or 128 + signal
  pid_t pid() const { return watched_; }  // the program's, as this machine numbers it
  void resize(int rows, int cols);
  // The slave side's termios flags after the program ended (canonical mode and echo back on?).
  bool terminalRestored() const;
  // Whether the program sleeps in a poll without timeout (no Esc delay, no
  // deadline is running).
  bool pollsWithoutTimeout() const;
  // Job control from outside: waits until the program is stopped.
  void waitStopped();
  // What a shell does while the program is stopped: cooked modes back, and
  // its own text on the terminal.
  void shellTakesOver(const std::string& text);

 private:
  void drain();
  void startInput();
  void feed(const char* data, size_t len);
  bool sleepingIn(Wait what) const;
  long long procValue(const char* file, const char* field) const;
  static void output(const char* s, size_t len, void* user);
  void writeToProgram(const char* s, size_t len);
  static int setTermProp(VTermProp prop, VTermValue* val, void* user);

  pid_t pid_ = -1;      // the child started (on another machine: the one that waits for the program)
  pid_t watched_ = -1;  // the program itself
  int master_ = -1;
  int slave_ = -1;
  int status_ = -1;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  const Charset* terminalSet_ = nullptr;  // the 8-bit set the terminal speaks; none: UTF-8
  std::string pendingUtf8_;
  std::string output_;       // everything the program wrote
  long long inputBase_ = 0;  // the program's rchar before the input now on its way
  size_t inputSent_ = 0;     // bytes sent to it since then
  bool cursorVisible_ = true;
  bool altScreen_ = false;
};

// A file's bytes ("" when it cannot be read).
std::string readAll(const std::string& path);

// The dated kept texts of the word file `name` in `dir` (NAME.<date>.save),
// their paths in name order.
std::vector<std::string> keptFiles(const std::string& dir, const std::string& name);
// The only one's bytes: "" when there is none, "(N kept texts)" for more.
std::string keptText(const std::string& dir, const std::string& name);

// A copy of the demo sets in a fresh directory under `parent` (empty: the
// temporary directory), removed at the end.
class DemoCopy {
 public:
  explicit DemoCopy(const std::string& parent = {});
  ~DemoCopy();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace wordsets::e2e
