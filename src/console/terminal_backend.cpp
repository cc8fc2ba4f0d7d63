#include "console/terminal_backend.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <utility>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"

namespace wordsets {

namespace {

// PC palette order (0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 brown, 7 grey) to the terminal's (1 red, 4 blue ...).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Saved before ncurses starts, for the crash path, which may only make
// async-signal-safe calls: tcsetattr and write.
struct termios savedTermios;
bool haveSavedTermios = false;
char crashReset[256];
size_t crashResetLength = 0;
TerminalBackend* active = nullptr;

void appendCap(const char* name) {
  const char* cap = tigetstr(const_cast<char*>(name));
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  size_t n = std::strlen(cap);
  if (crashResetLength + n >= sizeof crashReset) return;
  std::memcpy(crashReset + crashResetLength, cap, n);
  crashResetLength += n;
}

void onTerminate(int sig) { requestTermination(sig); }

void onCrash(int sig) {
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
  sa.sa_handler = onTerminate;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: the blocked key wait must return
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  sa.sa_handler = SIG_IGN;
  sigaction(SIGINT, &sa, nullptr);  // Ctrl-C is a key in raw mode; a stray SIGINT ends nothing
  sigaction(SIGPIPE, &sa, nullptr);
  sigaction(SIGXFSZ, &sa, nullptr);  // a file-size limit is a failed write (disk full), not death
  sa.sa_handler = onCrash;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
  std::set_terminate([] {
    if (active) active->restore();
    std::abort();
  });
}

// ncurses key codes to PC key texts. Unbound keys keep their PC scan code
// where the PC has one; keys with no PC counterpart are dropped.
std::string cursesKey(wint_t code) {
  switch (code) {
    case KEY_UP: return key::Up;
    case KEY_DOWN: return key::Down;
    case KEY_LEFT: return key::Left;
    case KEY_RIGHT: return key::Right;
    case KEY_HOME: return key::Home;
    case KEY_END: return key::End;
    case KEY_PPAGE: return key::PgUp;
    case KEY_NPAGE: return key::PgDn;
    case KEY_IC: return key::Ins;
    case KEY_DC: return key::Del;
    case KEY_BACKSPACE: return key::Backspace;
    case KEY_ENTER: return key::Enter;
    case KEY_BTAB: return extendedKey(15);
    case KEY_A1: return key::Home;
    case KEY_A3: return key::PgUp;
    case KEY_C1: return key::End;
    case KEY_C3: return key::PgDn;
    default: break;
  }
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(60))) {
    int n = static_cast<int>(code - KEY_F0);
    if (n <= 12) return key::F(n);
    if (n <= 22) return key::ShiftF(n - 12);
    if (n >= 25 && n <= 34) return key::CtrlF(n - 24);
    if (n >= 49 && n <= 58) return key::AltF(n - 48);
  }
  return {};
}

void sleepFor(double seconds) {
  struct timespec left {};
  left.tv_sec = static_cast<time_t>(seconds);
  left.tv_nsec = static_cast<long>((seconds - static_cast<double>(left.tv_sec)) * 1e9);
  while (nanosleep(&left, &left) != 0 && errno == EINTR)
    if (pendingTermination()) return;
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::open(std::string& reason) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    reason = "wordsets: standard input and output must be a terminal";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  haveSavedTermios = tcgetattr(STDIN_FILENO, &savedTermios) == 0;
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);  // Esc answers at once, not after a second
  SCREEN* term = newterm(nullptr, stdout, stdin);
  if (term == nullptr) {
    reason = std::string("wordsets: cannot drive the terminal type '") +
             (std::getenv("TERM") ? std::getenv("TERM") : "") + "'";
    return nullptr;
  }
  const char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(term);
    reason = std::string("wordsets: the terminal type '") + (std::getenv("TERM") ? std::getenv("TERM") : "") +
             "' cannot place the cursor; a full-screen terminal is needed";
    return nullptr;
  }
  std::unique_ptr<TerminalBackend> b(new TerminalBackend());
  b->utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  raw();     // not cbreak: Ctrl-C, Ctrl-S, Ctrl-Z must arrive as keys
  noecho();
  nonl();    // Enter arrives as 13
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  meta(stdscr, TRUE);
  b->monochrome_ = !has_colors() || std::getenv("NO_COLOR") != nullptr;
  if (!b->monochrome_) {
    start_color();
    // The plain screen's grey on black is the window's normal rendition, so
    // that ncurses does not reset and set it again around every update.
    Cell plain;
    const int attrs = b->attributesFor(plain);
    wbkgdset(stdscr, static_cast<chtype>(' ') | static_cast<chtype>(attrs));
    wattrset(stdscr, attrs);
  }
  for (const char* cap : {"rmcup", "sgr0", "cnorm"}) appendCap(cap);
  active = b.get();
  installSignals();
  return b;
}

TerminalBackend::~TerminalBackend() { restore(); }

void TerminalBackend::restore() {
  if (restored_) return;
  restored_ = true;
  curs_set(1);
  endwin();
  if (active == this) active = nullptr;
}

bool TerminalBackend::tooSmall() const { return LINES < kScreenRows || COLS < kScreenColumns; }

void TerminalBackend::showTooSmall() {
  attrset(A_NORMAL);
  erase();
  mvaddnstr(0, 0, "wordsets needs a terminal of at least 80 x 25; please make it larger.", COLS);
  curs_set(0);
  refresh();
  drawnOnce_ = false;  // everything is drawn again once the terminal has grown
}

int TerminalBackend::attributesFor(const Cell& cell) {
  static std::map<std::pair<short, short>, short> pairs;
  int fg = cell.fg, bg = cell.bg;
  if (monochrome_) return (fg >= 8 ? A_BOLD : 0) | (bg != 0 ? A_REVERSE : 0);
  int attrs = 0;
  short f, b;
  if (COLORS >= 16) {
    f = static_cast<short>(kCursesColour[fg & 7] + (fg >= 8 ? 8 : 0));
    b = static_cast<short>(bg == 15 ? 15 : kCursesColour[bg & 7]);
  } else if (bg == 15) {  // no bright backgrounds: reverse a bright white foreground
    f = COLOR_WHITE;
    b = kCursesColour[fg & 7];
    attrs = A_REVERSE;
  } else {
    f = kCursesColour[fg & 7];
    b = kCursesColour[bg & 7];
    if (fg >= 8) attrs = A_BOLD;
  }
  auto [it, added] = pairs.try_emplace({f, b}, static_cast<short>(pairs.size() + 1));
  if (added && (it->second >= COLOR_PAIRS || init_pair(it->second, f, b) == ERR)) it->second = 0;
  return attrs | static_cast<int>(COLOR_PAIR(it->second));
}

void TerminalBackend::present(const Screen& screen) {
  if (restored_) return;
  if (tooSmall()) {
    showTooSmall();
    return;
  }
  for (int n = screen.takeBells(); n > 0; --n) beep();
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell& cell = screen.cell(r, c);
      if (drawnOnce_ && cell == shown_.cell(r, c)) continue;
      int attrs = attributesFor(cell);
      cchar_t cc{};
      if (utf8_ || (cell.ch >= 32 && cell.ch < 127)) {
        wchar_t glyph[2] = {static_cast<wchar_t>(cell.ch == 0 ? U' ' : cp437Glyph(cell.ch)), 0};
        if (!utf8_ && cell.ch >= 127) glyph[0] = L'?';
        setcchar(&cc, glyph, static_cast<attr_t>(attrs & ~A_COLOR), static_cast<short>(PAIR_NUMBER(attrs)), nullptr);
      } else {
        const cchar_t* acs = nullptr;
        switch (cell.ch) {
          case 179: acs = WACS_VLINE; break;
          case 196: acs = WACS_HLINE; break;
          case 218: acs = WACS_ULCORNER; break;
          case 191: acs = WACS_URCORNER; break;
          case 192: acs = WACS_LLCORNER; break;
          case 217: acs = WACS_LRCORNER; break;
          case 176: acs = WACS_CKBOARD; break;
          case 27: acs = WACS_LARROW; break;
          default: break;
        }
        wchar_t glyph[2] = {cell.ch == 0 || cell.ch == 255 ? L' ' : L'?', 0};
        if (acs) {
          wchar_t acsChar[CCHARW_MAX + 1] = {};
          attr_t acsAttrs = 0;
          short acsPair = 0;
          getcchar(acs, acsChar, &acsAttrs, &acsPair, nullptr);
          setcchar(&cc, acsChar, (acsAttrs & A_ALTCHARSET) | static_cast<attr_t>(attrs & ~A_COLOR),
                   static_cast<short>(PAIR_NUMBER(attrs)), nullptr);
        } else {
          setcchar(&cc, glyph, static_cast<attr_t>(attrs & ~A_COLOR), static_cast<short>(PAIR_NUMBER(attrs)), nullptr);
        }
      }
      mvadd_wch(r - 1, c - 1, &cc);
    }
  }
  shown_ = screen;
  drawnOnce_ = true;
  move(screen.rawRow() - 1, screen.rawColumn() - 1);
  curs_set(screen.cursorVisible() ? 1 : 0);
  refresh();
}

// An Esc with more bytes right behind it is a key sequence the terminal's
// database did not know (Shift-F1 as ESC [1;2P under TERM=screen, say): decode
// it instead of reporting an Esc press.
std::string TerminalBackend::decodeEscape() {
  std::string bytes;
  for (;;) {
    wint_t wch;
    int rc = get_wch(&wch);
    if (rc == ERR || rc == KEY_CODE_YES || wch > 127) {
      if (rc == KEY_CODE_YES) unget_wch(wch);  // not part of the sequence
      else if (rc != ERR) unget_wch(wch);
      break;
    }
    bytes.push_back(static_cast<char>(wch));
    EscapeDecode d = decodeEscapeSequence(bytes);
    if (d.kind == EscapeDecode::Key) return d.keyText;
    if (d.kind == EscapeDecode::Unknown) return {};  // dropped whole
    if (bytes.size() > 16) return {};
  }
  if (bytes.empty()) return key::Esc;
  EscapeDecode d = decodeEscapeSequence(bytes);
  if (d.kind == EscapeDecode::Key) return d.keyText;
  return {};  // an unfinished sequence is dropped, not typed
}

std::string TerminalBackend::readKey(const Screen& screen) {
  for (;;) {
    wint_t wch;
    int rc = get_wch(&wch);
    if (rc == ERR) {
      // Nothing waiting: show the screen, then sleep in the kernel until a
      // key, a resize or a signal comes.
      present(screen);
      struct pollfd p {STDIN_FILENO, POLLIN, 0};
      int ready = poll(&p, 1, -1);
      if (ready < 0) {
        if (errno == EINTR) return {};
        requestTermination(SIGHUP);
        return {};
      }
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        requestTermination(SIGHUP);  // the terminal went away
        return {};
      }
      if (++failedReads_ > 3) {  // readable, yet ncurses reads nothing: the terminal is gone
        requestTermination(SIGHUP);
        return {};
      }
      continue;
    }
    failedReads_ = 0;
    if (rc == KEY_CODE_YES) {
      if (wch == KEY_RESIZE) {
        drawnOnce_ = false;
        clearok(curscr, TRUE);
        return {};
      }
      std::string k = cursesKey(wch);
      if (!k.empty() && !tooSmall()) return k;
      continue;
    }
    if (tooSmall()) continue;  // nothing can be seen: keys would act blindly
    if (wch == 27) {
      std::string k = decodeEscape();
      if (!k.empty()) return k;
      continue;
    }
    if (wch == 127 || wch == 8) return key::Backspace;
    if (wch < 32) {
      if (wch == 0) continue;  // Ctrl-Space: NUL would read as the start of an extended key
      return std::string(1, static_cast<char>(wch));
    }
    int code = cp437Code(static_cast<char32_t>(wch));
    if (code > 0) return std::string(1, static_cast<char>(code));
  }
}

void TerminalBackend::playTune(const Screen& screen, const std::vector<Note>& notes) {
  present(screen);
  for (const Note& n : notes) {
    if (n.hertz > 0) beep();
    sleepFor(n.seconds);
    if (pendingTermination()) return;
  }
}

}  // namespace wordsets
