/*
 * Runs the real program in a pseudo-terminal for end-to-end tests and keeps what a 25×80 terminal
 * would show. The constructor forks the program onto the pty's slave side, and a libvterm screen
 * fed from the master side holds the display. Key scripts become terminal input through libvterm,
 * whose output callback writes them to the master; raw bytes can be written as they stand. Each
 * sending call records how many bytes went out, then waits until the program has read them all and
 * sleeps in the chosen wait, so row, colour and cursor queries see a settled screen. With a
 * Machine, the program runs inside new UTS, mount and PID namespaces and is found again through
 * /proc to be watched.
 */
#include "e2e/pty_session.h"

#include <algorithm>

#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/processes.h"
#include "console/keys.h"
#include "text/cp437.h"
#include "text/text.h"

namespace wordsets::e2e {

namespace {

// Both the pty's window size and the libvterm screen get this size at the start; row() and rows()
// count rows from 1 to kRows.
constexpr int kRows = 25, kColumns = 80;
const std::string kPasteOpen = "{Paste}", kPasteClose = "{/Paste}";  // a paste in a key script

// Terminal palette index back to the PC's (terminal 1 is red, PC 4 is red).
int pcColour(int terminalIndex) {
  // libvterm's index order is turned into the PC's order here; for example, terminal index 9
  // (bright red) gives 9&7=1, kPc[1]=4, and 8 is added for an index of 8 or more, so the result is
  // 12.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPc[terminalIndex & 7] + (terminalIndex >= 8 ? 8 : 0);
}

// Length of the complete UTF-8 prefix of the data: an incomplete sequence at
// the end is held back until the next read (libvterm 0.1.4 garbles a split one).
size_t completeUtf8(const std::string& data) {
  // At most three bytes are examined, going back from the end, to find a lead byte. For data
  // ending in E2 86, back=1 is a continuation byte and back=2 finds E2, which needs 3 > 2, so n-2
  // is returned and those two bytes wait. An ASCII last byte gives n.
  size_t n = data.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    unsigned char c = static_cast<unsigned char>(data[n - back]);
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return need > back ? n - back : n;
  }
  return n;
}

// A {Name} in a key script and the libvterm key with modifier that it presses; F-keys and Ctrl-
// letters are parsed in sendNow instead of being listed here.
struct NamedKey {
  const char* name;
  VTermKey key;
  int function;  // F-key number, 0 if none
  VTermModifier mod;
};

// sendNow matches names whole and case-sensitively, so {enter} is not found here and ends up
// thrown as an unknown key.
constexpr NamedKey kNamedKeys[] = {
    {"Up", VTERM_KEY_UP, 0, VTERM_MOD_NONE},          {"Down", VTERM_KEY_DOWN, 0, VTERM_MOD_NONE},
    {"Left", VTERM_KEY_LEFT, 0, VTERM_MOD_NONE},      {"Right", VTERM_KEY_RIGHT, 0, VTERM_MOD_NONE},
    {"Home", VTERM_KEY_HOME, 0, VTERM_MOD_NONE},      {"End", VTERM_KEY_END, 0, VTERM_MOD_NONE},
    {"PgUp", VTERM_KEY_PAGEUP, 0, VTERM_MOD_NONE},    {"PgDn", VTERM_KEY_PAGEDOWN, 0, VTERM_MOD_NONE},
    {"Ins", VTERM_KEY_INS, 0, VTERM_MOD_NONE},        {"Del", VTERM_KEY_DEL, 0, VTERM_MOD_NONE},
    {"Enter", VTERM_KEY_ENTER, 0, VTERM_MOD_NONE},    {"Esc", VTERM_KEY_ESCAPE, 0, VTERM_MOD_NONE},
    {"Bksp", VTERM_KEY_BACKSPACE, 0, VTERM_MOD_NONE}, {"Tab", VTERM_KEY_TAB, 0, VTERM_MOD_NONE},
};

}  // namespace

namespace {

// In the child, before it becomes the program: the machine made. Returns
// an errno value on a failure (the caller ends the child). Another host's
// program runs as process 1 of a new PID namespace: this child forks it,
// waits for it and ends with its status, as unshare --fork does.
int enterMachine(const Machine& m) {
  // An empty host name makes no namespaces: only the lock filter, if it is asked for, applies, in
  // the current process.
  if (!m.host.empty()) {
    // The new UTS namespace keeps sethostname to this child, and the mount namespace keeps the
    // proc and boot_id mounts off the host. CLONE_NEWPID applies only to children forked after it,
    // hence the fork below.
    if (::unshare(CLONE_NEWUTS | CLONE_NEWNS | CLONE_NEWPID) != 0) return errno;
    if (::sethostname(m.host.c_str(), m.host.size()) != 0) return errno;
    // All mounts are made private first, so the mounts below do not propagate back into the host's
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
    const pid_t inner = ::fork();
    if (inner < 0) return errno;
    // The outer child never returns to its caller: it waits (retrying on EINTR) and exits with the
    // inner child's status, in the same 128+signal form that running() reports.
    if (inner > 0) {
      int status = 0;
      while (::waitpid(inner, &status, 0) < 0 && errno == EINTR) {
      }
      ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    // A fresh proc mount shows the new PID namespace, so the program reads itself there as process
    // 1.
    if (::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) return errno;
    // Bind-mounting the machine's own file over boot_id gives each simulated host a boot id of its
    // own.
    if (!m.bootIdFile.empty() &&
        ::mount(m.bootIdFile.c_str(), "/proc/sys/kernel/random/boot_id", nullptr, MS_BIND, nullptr) != 0)
      return errno;
  }
  if (m.noLocks) {
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#else
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#endif
    // If the architecture is not the native one, the first jump falls through to ALLOW. Otherwise
    // the syscall number is loaded: flock returns ENOLCK ("No locks available") and every other
    // call is allowed.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOLCK),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program {
      static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter
    };
    // The kernel requires no_new_privs, or CAP_SYS_ADMIN, before it installs a filter. The filter
    // is kept across execve, so it binds the program itself.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return errno;
    if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return errno;
#else
    return ENOSYS;
#endif
  }
  return 0;
}

// The process that became `binary` among the children of `parent`.
pid_t programUnder(pid_t parent, const std::string& binary) {
  // The canonical binary path is compared with /proc/<pid>/exe every millisecond for up to 20 s,
  // because the inner fork and the execve happen after PtySession's own fork has returned.
  const std::string want = std::filesystem::canonical(binary).string();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    // Only the first pid in the children list is read: the namespace's outer child forks just the
    // one inner child.
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = 0;
    if (children >> child) {
      std::error_code error;
      if (std::filesystem::read_symlink("/proc/" + std::to_string(child) + "/exe", error).string() == want)
        return child;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return parent;  // it never started: the parent's end tells why
}

}  // namespace

// An empty result means the Machine can be made; otherwise the text is a reason that callers pass
// to GTEST_SKIP. The probe runs enterMachine in a throwaway child whose exit status is
// enterMachine's errno, which is 0 on success.
std::string machineSupport(const Machine& machine) {
#if !defined(__x86_64__) && !defined(__aarch64__)
  if (machine.noLocks) return "the seccomp filter that takes locks away is written for x86_64 and aarch64 only";
#endif
  if (::geteuid() != 0) return "needs root to make namespaces";
  const pid_t child = ::fork();
  if (child == 0) ::_exit(enterMachine(machine));
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return std::string("namespaces cannot be made here: ") +
         (WIFEXITED(status) ? std::strerror(WEXITSTATUS(status)) : "the probe was killed");
}

PtySession::PtySession(const std::string& dir, const std::vector<std::string>& args,
                       const std::vector<std::string>& extraEnv, const RunAs* as, const std::string& program,
                       const Machine* machine) {
  const std::string binary = program.empty() ? std::string(WORDSETS_BINARY) : program;
  struct winsize ws {};
  ws.ws_row = kRows;
  ws.ws_col = kColumns;
  // The program sees an 80×25 window from its first ioctl.
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
  // Close-on-exec keeps the pty's own descriptors out of the program; the dup2 copies onto 0 to 2
  // do not carry the flag, so they stay open.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "HOME=/tmp", "PATH=/usr/bin:/bin"};
  for (const auto& extra : extraEnv) {  // an extra setting replaces a fixed one of the same name
    // The name keeps its '='; for example, "LANG=C" removes "LANG=C.UTF-8" and then is added
    // itself.
    const std::string name = extra.substr(0, extra.find('=') + 1);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(extra);
  }
  for (const char* name : {"LANG=", "LC_CTYPE=", "LC_ALL="})  // the last found wins, as the C library chooses
    for (const auto& e : env)
      if (e.rfind(name, 0) == 0 && e.size() > std::strlen(name))
        terminalSet_ = Charset::named(typedCharset(e.substr(std::strlen(name))));
  pid_ = fork();
  // setsid and TIOCSCTTY make the slave the child's controlling terminal, so SIGTSTP, SIGWINCH and
  // job control act as under a real terminal.
  if (pid_ == 0) {
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    dup2(slave_, 0);
    dup2(slave_, 1);
    dup2(slave_, 2);
    if (machine) {
      // Exit codes 124 to 127 tell which step failed in the child: machine, credentials,
      // directory, exec.
      if (const int err = enterMachine(*machine); err != 0) _exit(124);
    }
    // Groups and gid are set before uid, because once setresuid leaves root they can no longer be
    // changed.
    if (as && (setgroups(as->groups.size(), as->groups.data()) != 0 || setresgid(as->gid, as->gid, as->gid) != 0 ||
               setresuid(as->uid, as->uid, as->uid) != 0))
      _exit(125);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv, envp;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // With a host, the forked child is only the waiting outer process, so /proc reads and signals go
  // to the program found beneath it.
  watched_ = machine && !machine->host.empty() ? programUnder(pid_, binary) : pid_;
  vt_ = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySession::output, this);
  screen_ = vterm_obtain_screen(vt_);
  // One static callback table is shared by every session; the user pointer passed with it picks
  // the session.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = &PtySession::setTermProp;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_reset(screen_, 1);
  // Bold with a low colour index is shown as its bright colour, as a PC shows it, which colour()
  // then reports as 8 to 15.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  // The constructor returns only once the program has drawn and sleeps waiting for a key, or has
  // ended.
  waitQuiet();
}

PtySession::~PtySession() {
  if (running()) {
    if (watched_ != pid_) kill(watched_, SIGKILL);  // process 1 of its namespace: all of it goes
    kill(pid_, SIGKILL);
    waitExit();
  }
  if (vt_) vterm_free(vt_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// libvterm calls this with the bytes for keys and pastes. In an 8-bit set, each character becomes
// its byte there, or '?' where the set has no byte for it.
void PtySession::output(const char* s, size_t len, void* user) {
  auto* self = static_cast<PtySession*>(user);
  std::string inSet;  // what the keys are in the terminal's 8-bit set
  if (self->terminalSet_) {
    for (char32_t c : fromUtf8(std::string_view(s, len))) {
      const int byte = self->terminalSet_->byteOf(c);
      inSet.push_back(byte >= 0 ? static_cast<char>(byte) : '?');
    }
    s = inSet.data();
    len = inSet.size();
  }
  self->writeToProgram(s, len);
}

// Bytes as they stand, to the program's terminal.
void PtySession::writeToProgram(const char* s, size_t len) {
  // inputSent_ counts bytes as they are handed over, even if a write then fails; waitQuiet
  // compares it with the program's rchar.
  inputSent_ += len;
  while (len > 0) {
    ssize_t n = write(master_, s, len);
    if (n <= 0) return;
    s += n;
    len -= static_cast<size_t>(n);
  }
}

// Returning 1 tells libvterm the property was taken; only cursor visibility and the alternate
// screen are kept.
int PtySession::setTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<PtySession*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = val->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = val->boolean;
  return 1;
}

void PtySession::feed(const char* data, size_t len) {
  if (terminalSet_) {  // each byte a character of the set
    std::string utf8;
    for (size_t i = 0; i < len; ++i) {
      const char32_t c = terminalSet_->character(static_cast<unsigned char>(data[i]));
      // A byte that the set maps to 0 is shown as U+FFFD, except NUL itself.
      appendUtf8(utf8, c != 0 || data[i] == 0 ? c : U'\uFFFD');
    }
    vterm_input_write(vt_, utf8.data(), utf8.size());
    return;
  }
  // Bytes are buffered so that a UTF-8 sequence split across two reads reaches libvterm whole.
  pendingUtf8_.append(data, len);
  size_t complete = completeUtf8(pendingUtf8_);
  if (complete == 0) return;
  vterm_input_write(vt_, pendingUtf8_.data(), complete);
  pendingUtf8_.erase(0, complete);
}

// Reads with a zero poll timeout until nothing is left, keeping the raw bytes in output_ for
// outputSince and feeding the screen.
void PtySession::drain() {
  char buffer[65536];
  for (;;) {
    struct pollfd p {
      master_, POLLIN, 0
    };
    if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) return;
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<size_t>(n));
    feed(buffer, static_cast<size_t>(n));
  }
}

long long PtySession::procValue(const char* file, const char* field) const {
  return test::procValue(watched_, file, field);
}

// Asleep in a read or a poll without timeout: the program waits for a key;
// asleep in flock: it waits for a lock.
bool PtySession::sleepingIn(Wait what) const {
  // The state letter follows the ')' that closes the command name; rfind is used because the name
  // itself may contain ')'. 'S' is an interruptible sleep.
  std::ifstream stat("/proc/" + std::to_string(watched_) + "/stat");
  std::string statLine;
  std::getline(stat, statLine);
  size_t close = statLine.rfind(')');
  if (close == std::string::npos || close + 2 >= statLine.size() || statLine[close + 2] != 'S') return false;
  std::ifstream sys("/proc/" + std::to_string(watched_) + "/syscall");
  long number = -1;
  // The first field is the number of the syscall in progress; the numbers checked are x86_64's.
  sys >> number;
  if (what == Wait::ForLock) return number == 73;  // flock
  // read, poll, select, pselect6, ppoll (other programs in the peers benchmark wait in select)
  return number == 0 || number == 7 || number == 23 || number == 270 || number == 271;
}

// Ends when all input since startInput has been read, nothing is queued, and the program sleeps in
// the wanted wait with an unchanged voluntary switch count across a 300 µs pause; also ends once
// the program has exited. Throws after 20 s.
void PtySession::waitQuiet(Wait until) {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + seconds(20);
  while (steady_clock::now() < deadline) {
    drain();
    if (!running()) {
      drain();
      return;
    }
    // The pty hands input on asynchronously: first the program must have
    // read every byte sent, then nothing may be queued and it must sleep.
    if (procValue("io", "rchar:") < inputBase_ + static_cast<long long>(inputSent_)) {
      std::this_thread::sleep_for(microseconds(100));
      continue;
    }
    int queued = 0;
    // FIONREAD on the slave gives the bytes written to the master that the program has not read
    // yet.
    ioctl(slave_, FIONREAD, &queued);
    if (queued == 0 && sleepingIn(until)) {
      long long switches = procValue("status", "voluntary_ctxt_switches:");
      drain();
      std::this_thread::sleep_for(microseconds(300));
      drain();
      if (sleepingIn(until) && procValue("status", "voluntary_ctxt_switches:") == switches) return;
    }
    std::this_thread::sleep_for(microseconds(200));
  }
  throw std::runtime_error("the program did not become quiet within 20 s");
}

void PtySession::startInput() {
  // rchar counts reads from every file, not only the terminal, so the baseline is taken before
  // anything is sent; the FIONREAD check in waitQuiet covers the rest.
  inputBase_ = procValue("io", "rchar:");
  inputSent_ = 0;
}

// sendNow does not wait, so two sessions can be sent keys at once and waited on afterwards.
void PtySession::keys(const std::string& script, Wait until) {
  startInput();
  sendNow(script);
  waitQuiet(until);
}

void PtySession::sendNow(const std::string& script) {
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      // One UTF-8 character.
      unsigned char c = static_cast<unsigned char>(script[i]);
      // For é (C3 A9): extra is 1, cp = C3 & 0x1F = 3, then (3<<6)|0x29 = 0xE9.
      uint32_t cp = c;
      size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
      if (extra) cp = c & (0x3F >> extra);
      for (size_t k = 0; k < extra && i + 1 < script.size(); ++k) cp = (cp << 6) | (script[++i] & 0x3F);
      // '\r' is sent as the Enter key, so libvterm sends what a terminal's Enter sends.
      if (cp == '\r')
        vterm_keyboard_key(vt_, VTERM_KEY_ENTER, VTERM_MOD_NONE);
      else
        vterm_keyboard_unichar(vt_, cp, VTERM_MOD_NONE);
      continue;
    }
    // The paste text goes through output() as it stands, between the bracket markers libvterm
    // writes when the program has turned bracketed paste on.
    if (script.compare(i, kPasteOpen.size(), kPasteOpen) == 0) {
      const size_t textStart = i + kPasteOpen.size();
      const size_t close = script.find(kPasteClose, textStart);
      if (close == std::string::npos) throw std::invalid_argument("unclosed {Paste}");
      vterm_keyboard_start_paste(vt_);
      output(script.data() + textStart, close - textStart, this);
      vterm_keyboard_end_paste(vt_);
      // i is left on the last '}' of {/Paste}, and the loop's ++i steps past it.
      i = close + kPasteClose.size() - 1;
      continue;
    }
    // The search starts at i+2 so that "{{}" gives the name "{", which sends a literal brace.
    size_t close = script.find('}', i + 2);
    if (close == std::string::npos) throw std::invalid_argument("unclosed {");
    std::string name = script.substr(i + 1, close - i - 1);
    i = close;
    bool done = false;
    for (const NamedKey& k : kNamedKeys) {
      if (name == k.name) {
        vterm_keyboard_key(vt_, k.key, k.mod);
        done = true;
      }
    }
    if (done) continue;
    // For example, {Ctrl-S} sends 's' with the Ctrl modifier; an upper-case letter is expected.
    if (name.rfind("Ctrl-", 0) == 0 && name.size() == 6) {
      vterm_keyboard_unichar(vt_, static_cast<uint32_t>(name[5] - 'A' + 'a'), VTERM_MOD_CTRL);
    } else if (name.rfind("Shift-F", 0) == 0) {
      // For example, {Shift-F5} reads 5 after "Shift-F".
      vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(std::atoi(name.c_str() + 7))), VTERM_MOD_SHIFT);
    } else if (name[0] == 'F') {
      vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(std::atoi(name.c_str() + 1))), VTERM_MOD_NONE);
    } else if (name == "{") {
      vterm_keyboard_unichar(vt_, '{', VTERM_MOD_NONE);
    } else {
      throw std::invalid_argument("unknown key {" + name + "}");
    }
  }
}

// These bytes bypass libvterm and the terminal set, but they are still counted so that waitQuiet
// waits for them to be read.
void PtySession::sendBytes(const std::string& bytes) {
  startInput();
  writeToProgram(bytes.data(), bytes.size());
  waitQuiet();
}

std::string PtySession::row(int r) const {
  std::string text;
  for (int c = 0; c < kColumns; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, c}, &cell);
    // Only the cell's first character is kept, and an empty cell reads as a space, so each of the
    // 80 cells gives one character.
    appendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
  }
  return text;
}

std::string PtySession::rows(int from, int to) const {
  std::string text;
  for (int r = from; r <= to; ++r) text += row(r) + (r < to ? "\n" : "");
  return text;
}

std::string PtySession::colour(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  // Default or non-indexed colours count as 7 on 0, and reverse swaps them; a reversed default
  // cell gives "0/7".
  int fg = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg) ? 7 : pcColour(cell.fg.indexed.idx);
  int bg = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg) ? 0 : pcColour(cell.bg.indexed.idx);
  if (cell.attrs.reverse) std::swap(fg, bg);
  return std::to_string(fg) + "/" + std::to_string(bg);
}

bool PtySession::underlined(int r, int c) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, c - 1}, &cell);
  return cell.attrs.underline != 0;
}

int PtySession::cursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int PtySession::cursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// Reaps at most once: a status_ of 0 or more marks the program as reaped. A death by signal is
// reported as 128+n, for example 137 for SIGKILL.
bool PtySession::running() {
  if (status_ >= 0) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

int PtySession::waitExit() {
  using namespace std::chrono;
  auto deadline = steady_clock::now() + seconds(20);
  // Draining while waiting keeps the program from blocking on a full pty.
  while (running() && steady_clock::now() < deadline) {
    drain();
    std::this_thread::sleep_for(milliseconds(1));
  }
  if (running()) throw std::runtime_error("the program did not end within 20 s");
  drain();
  return status_;
}

void PtySession::resize(int rows, int cols) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // Order matters: the kernel's window size first, then the screen, then SIGWINCH to the watched
  // program itself.
  ioctl(master_, TIOCSWINSZ, &ws);
  vterm_set_size(vt_, rows, cols);
  kill(watched_, SIGWINCH);
  waitQuiet();
}

bool PtySession::terminalRestored() const {
  struct termios t {};
  if (tcgetattr(slave_, &t) != 0) return false;
  // Canonical input with echo is the cooked mode the program must give back on its way out.
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

bool PtySession::pollsWithoutTimeout() const {
  std::ifstream sys("/proc/" + std::to_string(watched_) + "/syscall");
  long number = -1;
  std::string fds, count, timeout;
  // The fields are the syscall number followed by its first three arguments, so timeout is poll's
  // third argument.
  sys >> number >> fds >> count >> timeout;
  return number == 7 && timeout == "0xffffffff";  // poll(fds, n, -1)
}

void PtySession::waitStopped() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    drain();
    std::ifstream stat("/proc/" + std::to_string(watched_) + "/stat");
    std::string statLine;
    std::getline(stat, statLine);
    const size_t close = statLine.rfind(')');
    // 'T' is the state of a process stopped by a signal.
    if (close != std::string::npos && close + 2 < statLine.size() && statLine[close + 2] == 'T') {
      drain();
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  throw std::runtime_error("the program did not stop within 20 s");
}

void PtySession::shellTakesOver(const std::string& text) {
  struct termios t {};
  tcgetattr(slave_, &t);
  // Sets the modes a shell would restore for itself. The text is then written to the slave, so it
  // appears on the master and drain() puts it on the screen.
  t.c_lflag |= ICANON | ECHO | ISIG;
  t.c_iflag |= ICRNL;
  t.c_oflag |= OPOST;
  tcsetattr(slave_, TCSANOW, &t);
  if (::write(slave_, text.data(), text.size()) < 0) throw std::runtime_error("cannot write to the terminal");
  drain();
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> keptFiles(const std::string& dir, const std::string& name) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string file = e.path().filename().string();
    // Kept copies are the names that begin with name followed by ".20" and end in ".save"; they
    // are sorted by name.
    if (file.starts_with(name + ".20") && file.ends_with(".save")) found.push_back(e.path().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string keptText(const std::string& dir, const std::string& name) {
  const std::vector<std::string> kept = keptFiles(dir, name);
  // More than one copy gives a count text, so a test expecting one text fails with a readable
  // message; none gives "".
  if (kept.size() > 1) return "(" + std::to_string(kept.size()) + " kept texts)";
  return kept.empty() ? "" : readAll(kept[0]);
}

DemoCopy::DemoCopy(const std::string& parent) {
  namespace fs = std::filesystem;
  // The process id and a steady-clock count make the folder distinct for each DemoCopy, even
  // within one test process.
  fs::path dir =
      (parent.empty() ? fs::temp_directory_path() : fs::path(parent)) / ("wordsets-e2e-" + std::to_string(getpid()) + "-" +
                                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  fs::copy(WORDSETS_DEMO_DIR, dir, fs::copy_options::recursive);
  path_ = dir.string();
}

// Removes the whole tree, including any claims, journals or kept copies the program left there.
DemoCopy::~DemoCopy() { std::filesystem::remove_all(path_); }

}  // namespace wordsets::e2e
