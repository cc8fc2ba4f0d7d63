#include "console/terminal_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

// terminfo, from ncurses' tinfo library.
#include <term.h>
#undef lines
#undef columns

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <utility>
#include <vector>

#include "console/console.h"

namespace wordsets {

namespace {

// Saved before the terminal is changed, for the crash path, which may only
// make async-signal-safe calls: tcsetattr and write.
struct termios savedTermios;
bool haveSavedTermios = false;
char crashReset[256];
size_t crashResetLength = 0;
TerminalBackend* active = nullptr;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t suspendAsked = 0;  // SIGTSTP: give the terminal back and stop
volatile std::sig_atomic_t continued = 0;     // SIGCONT: the terminal may have been changed meanwhile
struct termios rawTermios;                    // the program's own modes, put back after a stop

std::string cap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  return s == nullptr || s == reinterpret_cast<char*>(-1) ? std::string() : std::string(s);
}

void onTerminate(int sig) { requestTermination(sig); }
void onResize(int) { resized = 1; }
void onSuspend(int) { suspendAsked = 1; }
void onContinue(int) { continued = 1; }

// A crash, or a signal that ends the program without an unwind: the
// terminal back, the files that must not outlive the program gone, and the
// signal's own end.
void onCrash(int sig) {
  removeFilesAtFatalSignal();
  if (crashResetLength > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, crashReset, crashResetLength);
    (void)ignored;
  }
  if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSANOW, &savedTermios);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void installSignals() {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the blocked key wait must return
  sa.sa_handler = onTerminate;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sa.sa_handler = onResize;
  sigaction(SIGWINCH, &sa, nullptr);
  sa.sa_handler = onSuspend;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = onContinue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGINT, &sa, nullptr);  // Ctrl-C is a key in raw mode; a stray SIGINT ends nothing
  sigaction(SIGPIPE, &sa, nullptr);
  sigaction(SIGXFSZ, &sa, nullptr);  // a file-size limit is a failed write (disk full), not death
  sa.sa_handler = onCrash;
  sa.sa_flags = SA_RESETHAND;
  // Every other signal whose default ends the program: without an unwind.
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
                  SIGVTALRM, SIGPROF, SIGXCPU, SIGPWR, SIGSTKFLT, SIGIO})
    sigaction(sig, &sa, nullptr);
  // Real-time signals come only from a program that sends them on purpose:
  // nothing here asks for them, and each would need a call of its own to
  // get a handler. Blocked, all in one call, they can neither end the
  // program nor cut its text short; the program starts nothing that would
  // inherit the mask.
  sigset_t realTime;
  sigemptyset(&realTime);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&realTime, sig);
  sigprocmask(SIG_BLOCK, &realTime, nullptr);
  std::set_terminate([] {
    if (active) active->restore();
    std::abort();
  });
}

// The terminal's key sequences by their terminfo names. Unbound keys keep
// their PC scan code where the PC has one.
std::vector<KeyDecoder::Sequence> terminalKeys() {
  std::vector<KeyDecoder::Sequence> keys;
  auto add = [&keys](const char* name, const std::string& keyText) {
    std::string bytes = cap(name);
    if (!bytes.empty()) keys.push_back({bytes, keyText});
  };
  add("kcuu1", key::Up);
  add("kcud1", key::Down);
  add("kcub1", key::Left);
  add("kcuf1", key::Right);
  add("khome", key::Home);
  add("kend", key::End);
  add("kpp", key::PgUp);
  add("knp", key::PgDn);
  add("kich1", key::Ins);
  add("kdch1", key::Del);
  add("kbs", key::Backspace);
  add("kcbt", extendedKey(15));
  add("kent", key::Enter);
  add("ka1", key::Home);
  add("ka3", key::PgUp);
  add("kc1", key::End);
  add("kc3", key::PgDn);
  for (int n = 1; n <= 60; ++n) {
    const std::string name = "kf" + std::to_string(n);
    if (n <= 12)
      add(name.c_str(), key::F(n));
    else if (n <= 22)
      add(name.c_str(), key::ShiftF(n - 12));
    else if (n >= 25 && n <= 34)
      add(name.c_str(), key::CtrlF(n - 24));
    else if (n >= 49 && n <= 58)
      add(name.c_str(), key::AltF(n - 48));
  }
  return keys;
}

// Line drawing without UTF-8: the cell codes the program draws with, by
// their VT100 line-drawing characters, where the terminal has them.
std::array<char, 256> lineDrawing(const std::string& acsc) {
  std::array<char, 256> table{};
  const std::pair<unsigned char, char> wanted[] = {{218, 'l'}, {191, 'k'}, {192, 'm'}, {217, 'j'},
                                                   {196, 'q'}, {179, 'x'}, {176, 'a'}, {27, ','}};
  for (auto [code, vt100] : wanted)
    for (size_t i = 0; i + 1 < acsc.size(); i += 2)
      if (acsc[i] == vt100) table[code] = acsc[i + 1];
  return table;
}

// The message a terminal below 80 x 25 shows instead of the screen: the size
// needed and the size now, broken between words onto as many rows as it
// needs (line feeds need a carriage return: output processing is off).
std::string tooSmallMessage(int rows, int columns) {
  const std::string text = "wordsets needs a terminal of at least 80 x 25; this one is " + std::to_string(columns) +
                           " x " + std::to_string(rows) + ". Please make it larger.";
  const size_t width = static_cast<size_t>(std::max(columns, 1));
  std::vector<std::string> lines{""};
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    while (word.size() > width) {  // wider than the terminal: cut into pieces
      lines.back() = word.substr(0, width);
      lines.emplace_back();
      word.erase(0, width);
    }
    lines.back() += (lines.back().empty() ? "" : " ") + word;
  }
  std::string out;
  for (size_t i = 0; i < lines.size() && i < static_cast<size_t>(std::max(rows, 1)); ++i)
    out += (i > 0 ? "\r\n" : "") + lines[i];
  return out;
}

// Only the locale's character set matters here. It is read from the
// environment as the C library would choose the locale (LC_ALL, then
// LC_CTYPE, then LANG), without loading the locale's tables, which cost
// start-up time and memory for nothing else this program uses.
std::string localeName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return {};
}

// Whether the terminal shows UTF-8 (the C locale's terminal may not).
bool utf8Locale() {
  std::string v;
  for (char c : localeName())
    if (c != '-') v.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return v.find(".utf8") != std::string::npos;
}

// The locale's 8-bit set, when it is not UTF-8 and is one of the tables.
const Charset* localeCharset() { return utf8Locale() ? nullptr : Charset::named(typedCharset(localeName())); }

// A paste is read in larger pieces than keys: each read looks through what
// came so far for the paste's end.
constexpr size_t kPasteReadSize = 65536;

void sleepFor(double seconds) {
  struct timespec left {};
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - static_cast<double>(left.tv_sec)) * 1e9);
  while (nanosleep(&left, &left) != 0 && errno == EINTR)
    if (pendingTermination()) return;
}

}  // namespace

std::string messageText(std::string_view message) { return terminalText(message, utf8Locale(), localeCharset()); }

BracketedPaste bracketedPaste(std::string_view term, bool xtermFlag, BracketedPaste fromTerminfo) {
  const BracketedPaste xterm{"\x1b[?2004h", "\x1b[?2004l", {"\x1b[200~", "\x1b[201~"}};
  if (!fromTerminfo.on.empty() && !fromTerminfo.off.empty()) {
    if (fromTerminfo.markers.start.empty() || fromTerminfo.markers.end.empty()) fromTerminfo.markers = xterm.markers;
    return fromTerminfo;
  }
  // Terminals that do as xterm does, by the first part of their names; one
  // that does not know the mode ignores it, as ECMA-48 asks of a private mode.
  static constexpr std::string_view kXtermKinds[] = {
      "xterm", "rxvt", "urxvt",   "screen",  "tmux",  "st",     "foot",    "alacritty", "kitty",
      "vte",   "gnome", "konsole", "wezterm", "putty", "mintty", "contour", "iterm2",   "ghostty"};
  const std::string_view family = term.substr(0, term.find_first_of("-."));
  if (family == "linux") return {};  // the Linux console has no bracketed paste
  if (xtermFlag || std::find(std::begin(kXtermKinds), std::end(kXtermKinds), family) != std::end(kXtermKinds))
    return xterm;
  return {};
}

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& reason) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    reason = "wordsets: standard input and output must be a terminal";
    return nullptr;
  }
  const char* termEnv = std::getenv("TERM");
  const std::string term = termEnv ? termEnv : "";
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != 0) {  // 0 is terminfo's OK
    reason = "wordsets: unknown terminal type '" + terminalText(term, utf8Locale(), localeCharset()) + "'";
    return nullptr;
  }
  // The renderer speaks ECMA-48 (the ANSI terminals: xterm, tmux, screen, the
  // Linux console); a terminal that places its cursor otherwise is refused.
  if (cap("cup").rfind("\x1b[", 0) != 0) {
    reason = "wordsets: the terminal type '" + terminalText(term, utf8Locale(), localeCharset()) +
             "' cannot place the cursor the ANSI way; a full-screen ANSI terminal is needed";
    return nullptr;
  }
  TerminalTraits traits;
  traits.utf8 = utf8Locale();
  traits.charset = localeCharset();
  const int colours = tigetnum(const_cast<char*>("colors"));
  traits.colours = std::getenv("NO_COLOR") != nullptr || colours < 8 ? 0 : colours;
  traits.backColourErase = tigetflag(const_cast<char*>("bce")) > 0;
  traits.scrollMargins = !cap("csr").empty();
  traits.scrollByCount = !cap("indn").empty() && !cap("rin").empty();
  traits.lastCellSafe = tigetflag(const_cast<char*>("xenl")) > 0;
  traits.underline = !cap("smul").empty();
  if (!cap("civis").empty()) traits.cursorInvisible = cap("civis");
  if (!cap("cnorm").empty()) traits.cursorVisible = cap("cnorm");
  traits.enterLineDrawing = cap("smacs");
  traits.exitLineDrawing = cap("rmacs");
  if (!traits.enterLineDrawing.empty()) traits.lineDrawing = lineDrawing(cap("acsc"));

  // Bracketed paste: a paste comes as one key, so that its text is never
  // taken for typed keys (nor its line ends for Enter).
  const BracketedPaste paste =
      bracketedPaste(term, tigetflag(const_cast<char*>("XT")) > 0, {cap("BE"), cap("BD"), {cap("PS"), cap("PE")}});
  std::unique_ptr<TerminalBackend> b(
      new TerminalBackend(traits, KeyDecoder(terminalKeys(), typedCharset(localeName()), paste.markers)));
  if (const char* delay = std::getenv("ESCDELAY")) b->escapeDelayMs_ = std::max(0, std::atoi(delay));

  haveSavedTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
  struct termios& raw = rawTermios;
  raw = savedTermios;
  // Raw: no echo, no line editing, no signals from Ctrl-C/Ctrl-Z, no flow
  // control (Ctrl-S and Ctrl-Q are keys), Enter stays 13, output unchanged.
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);

  b->restoreBytes_ = "\x1b[0m" + traits.cursorVisible + cap("rmkx") + paste.off + cap("rmcup");
  // enacs makes the line-drawing set the one smacs switches to (screen, tmux,
  // the Linux console); without it their boxes come out as letters.
  b->enterBytes_ = cap("smcup") + cap("enacs") + cap("smkx") + paste.on;
  crashResetLength = std::min(b->restoreBytes_.size(), sizeof crashReset);
  std::memcpy(crashReset, b->restoreBytes_.data(), crashResetLength);
  active = b.get();
  installSignals();
  b->write(b->enterBytes_);
  b->readSize();
  return b;
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::restore() {
  if (restored_) return;
  restored_ = true;
  write(renderer_.reset() + restoreBytes_);
  if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
  if (active == this) active = nullptr;
}

void TerminalBackend::write(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more can be shown
    done += static_cast<size_t>(n);
  }
}

void TerminalBackend::readSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
    rows_ = ws.ws_row;
    columns_ = ws.ws_col;
  } else {
    rows_ = kScreenRows;
    columns_ = kScreenColumns;
  }
}

void TerminalBackend::present(const Screen& screen) {
  if (restored_) return;
  if (tooSmall()) {
    const std::pair<int, int> size{rows_, columns_};
    if (!showingTooSmall_ || shownSize_ != size) {
      write(renderer_.reset() + "\x1b[H\x1b[2J" + tooSmallMessage(rows_, columns_));
      showingTooSmall_ = true;
      shownSize_ = size;
    }
    return;
  }
  if (showingTooSmall_) {
    write("\x1b[H\x1b[2J");
    renderer_.invalidate();
    showingTooSmall_ = false;
  }
  const std::string out = renderer_.update(screen);
  if (!out.empty()) write(out);
}

// Reads what the terminal has sent, waiting up to timeoutMs (-1: until input
// or a signal). False when nothing came.
// At most readSize bytes: a key's few, or more at once for a long paste.
bool TerminalBackend::fillInput(int timeoutMs, size_t readSize) {
  struct pollfd p {
    STDIN_FILENO, POLLIN, 0
  };
  const int ready = poll(&p, 1, timeoutMs);
  if (ready <= 0) {
    readFilledBuffer_ = false;
    if (ready < 0 && errno != EINTR) requestTermination(SIGHUP);
    return false;
  }
  const size_t had = input_.size();
  input_.resize(had + readSize);
  const ssize_t n = ::read(STDIN_FILENO, input_.data() + had, readSize);
  const int err = errno;
  input_.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
  if (n <= 0) {
    if (n == 0 || (err != EINTR && err != EAGAIN)) requestTermination(SIGHUP);  // the terminal went away
    return false;
  }
  readFilledBuffer_ = static_cast<size_t>(n) == readSize;
  return true;
}

// Job control: the terminal goes back to the shell as it was (modes, cursor,
// colours, the normal screen) and the whole job stops, as the shell expects.
void TerminalBackend::suspend() {
  suspendAsked = 0;
  write(renderer_.reset() + restoreBytes_);
  if (haveSavedTermios) tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTermios);
  struct sigaction dfl {}, ours {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours);
  kill(0, SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  continued = 1;
}

// Back from a stop: the program's modes again, a half-read key sequence
// forgotten, and the whole screen repainted from the screen model (what the
// terminal shows now is unknown).
void TerminalBackend::resume() {
  continued = 0;
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawTermios);
  write(enterBytes_);
  input_.clear();
  skippingPaste_ = false;
  readSize();
  showingTooSmall_ = false;
  renderer_.invalidate();
}

// Milliseconds from now until `until` for poll: -1 (no timeout) without one,
// rounded up so that the wait never ends before it.
int TerminalBackend::msUntil(Deadline until) const {
  if (!until) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 24LL * 3600 * 1000));
}

std::string TerminalBackend::readKey(const Screen& screen, Deadline until) {
  for (;;) {
    if (suspendAsked) {
      runIdleWorkNow();  // what is not yet put aside goes to disk before the stop
      suspend();
    }
    if (continued) {
      resume();
      return {};
    }
    if (resized) {
      resized = 0;
      readSize();
      renderer_.invalidate();
      return {};
    }
    if (pendingTermination()) return {};
    if (input_.empty()) {
      // Nothing waiting: show the screen, then sleep in the kernel until a
      // key, a resize, a signal or the deadline comes. A read hands over all
      // the terminal holds up to the buffer's size, so only after a full one
      // can more be waiting already (a burst, a paste): look before drawing.
      if (!(readFilledBuffer_ && fillInput(0))) {
        present(screen);
        if (!fillInput(msUntil(until))) return {};
      }
      continue;
    }
    if (skippingPaste_) {
      const KeyDecoder::PasteRest rest = decoder_.skipPasteRest(input_);
      input_.erase(0, rest.consumed);
      skippingPaste_ = !rest.ended;
      if (skippingPaste_ && !input_.empty() && !fillInput(msUntil(until), kPasteReadSize)) return {};
      continue;
    }
    KeyDecoder::Result r = decoder_.decode(input_, false);
    if (r.kind == KeyDecoder::Result::Partial && r.inPaste) {
      // No Esc delay inside a paste: its end may be a long way off (a slow
      // link, a large paste), and none of its bytes is a key meanwhile.
      present(screen);
      if (!fillInput(msUntil(until), kPasteReadSize)) return {};
      continue;
    }
    if (r.kind == KeyDecoder::Result::Partial) {
      // An unfinished sequence: its rest comes at once, or this was an Esc.
      if (!fillInput(escapeDelayMs_))
        r = decoder_.decode(input_, true);
      else
        continue;
    }
    if (r.kind == KeyDecoder::Result::Partial) r = {KeyDecoder::Result::Nothing, {}, input_.size()};
    input_.erase(0, r.consumed);
    skippingPaste_ = r.pasteCut;
    if (r.kind == KeyDecoder::Result::Refused) write("\a");  // a byte that is no character typed
    if (r.kind == KeyDecoder::Result::Key && !tooSmall()) return r.keyText;  // keys act blindly while too small
  }
}

void TerminalBackend::playTune(const Screen& screen, const std::vector<Note>& notes) {
  present(screen);
  for (const Note& n : notes) {
    if (n.hertz > 0) write("\a");
    sleepFor(n.seconds);
    if (pendingTermination()) return;
  }
}

}  // namespace wordsets
