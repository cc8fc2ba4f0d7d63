/*
 * Implements the console operations as thin forwards to one file-level Screen, with key reads and
 * tunes going through the Backend given to setBackend. readKey is the hub: it turns a pending
 * termination signal into a Termination before and after each backend wait, runs due idle work
 * after showing the screen, passes the idle deadline to the backend, and arms the idle work on the
 * first key after it last ran. waitForKey and inputLine are built on readKey. theBackend starts
 * null and is dereferenced without a check, so setBackend must come before any key, tune or
 * backend() call.
 */
#include "console/console.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "text/numbers.h"

namespace wordsets {

namespace {

// The platform objects behind the console operations, not behaviour state:
// resetAllState leaves them (a restart keeps the screen it clears, the
// terminal and the command line); the termination flag is set by signal
// handlers and must stay a plain sig_atomic_t.
Screen theScreen;
Backend* theBackend = nullptr;
volatile std::sig_atomic_t terminationSignal = 0;

// The files removeFilesAtFatalSignal unlinks: fixed buffers, each marked in
// use only once its name is whole.
constexpr int kFatalFiles = 4;
// Each slot holds 4096 bytes; removeAtFatalSignal skips a path of 4096 bytes or more, since the
// terminating NUL has to fit as well.
char fatalFiles[kFatalFiles][4096];
// Zero while a slot is free; it is set only after the name is copied, so a handler never unlinks a
// half-written name.
volatile std::sig_atomic_t fatalFileHeld[kFatalFiles] = {};

// The idle work (see setIdleWork): what, how long after a key, and when it is due.
struct IdleWork {
  std::function<void()> work;
  std::chrono::milliseconds delay{0};
  Deadline due;
} idle;

// Checked on both sides of each backend wait, so a signal that arrives during a wait or a tune
// surfaces as soon as the backend returns.
void checkTermination() {
  if (terminationSignal != 0) throw Termination{terminationSignal};
}

}  // namespace

void setBackend(Backend* b) { theBackend = b; }
Backend& backend() { return *theBackend; }
Screen& screen() { return theScreen; }


void setTextMode() { theScreen.reset(); }
void clearScreen() { theScreen.clear(); }
void setColour(int fg, int bg) { theScreen.setColour(fg, bg); }
void setUnderline(bool on) { theScreen.setUnderline(on); }
bool underline() { return theScreen.underline(); }
void locate(int row, int column) { theScreen.locate(row, column); }
void locate(int row, int column, bool visible) {
  theScreen.locate(row, column);
  theScreen.setCursorVisible(visible);
}
void setCursorVisible(bool visible) { theScreen.setCursorVisible(visible); }
void print(std::string_view utf8) { theScreen.print(utf8); }
void printLine(std::string_view utf8) { theScreen.printLine(utf8); }
void print(TextView text) { theScreen.print(text); }
void printLine(TextView text) { theScreen.printLine(text); }
void print(char32_t c) { theScreen.print(TextView(&c, 1)); }
void printNumber(long long n) {
  std::string text;
  appendNumberText(text, n);
  text += ' ';
  theScreen.print(text);
}
int cursorRow() { return theScreen.cursorRow(); }
int cursorColumn() { return theScreen.cursorColumn(); }
char32_t screenChar(int row, int column) { return theScreen.screenChar(row, column); }
void moveRows(int top, int bottom, int shift) { theScreen.moveRows(top, bottom, shift); }
void clearRows(int top, int bottom) { theScreen.clearRows(top, bottom); }
const RowCells& rowCells(int row) { return theScreen.rowCells(row); }
void putRow(int row, const RowCells& cells) { theScreen.putRow(row, cells); }
void underlineRow(int row, const RowUnderline& marks) { theScreen.underlineRow(row, marks); }
void putBackScreen(const Screen& kept) {
  for (int row = 1; row <= kScreenRows; ++row) theScreen.putRow(row, kept.rowCells(row));
}
std::uint64_t rowStamp(int row) { return theScreen.rowStamp(row); }
int currentForeground() { return theScreen.foreground(); }
int currentBackground() { return theScreen.background(); }

std::string readKey() {
  checkTermination();
  // Due work runs here, before the wait, not inside it; runIdleWorkNow resets idle.due, so the
  // backend below is then called with no deadline and waits without a timeout.
  if (idle.due && theBackend->now() >= *idle.due) {
    theBackend->present(theScreen);  // the last key shows before the work's disk waits
    runIdleWorkNow();
  }
  // With a deadline the backend returns "" when it passes. For example, with a delay of 2000 ms
  // and a first key at 10 s, work is due at 12 s; if no key comes by then, this read returns ""
  // and the next readKey runs the work.
  std::string k = theBackend->readKey(theScreen, idle.due);
  checkTermination();
  // The work is armed only when it is not armed already, so later keys do not push the deadline
  // back; an empty result (a timeout or an interrupt) never arms it.
  if (!k.empty() && idle.work && !idle.due) idle.due = theBackend->now() + idle.delay;
  return k;
}

void setIdleWork(std::function<void()> work, std::chrono::milliseconds delay) {
  // The deadline is cleared too, so work armed under the previous setting is dropped without
  // running.
  idle = {std::move(work), delay, std::nullopt};
}

void clearIdleWork() { idle = {}; }

void runIdleWorkNow() {
  if (!idle.due) return;
  // The deadline is reset before the work runs, so work that throws is not run again until a new
  // key arms it.
  idle.due.reset();
  idle.work();
}

// Loops because readKey also returns "" on timeouts, interrupts and idle work; a Termination still
// passes through.
std::string waitForKey() {
  for (;;) {
    std::string k = readKey();
    if (!k.empty()) return k;
  }
}

std::string inputLine() {
  std::string line;
  for (;;) {
    std::string k = waitForKey();
    if (k == "\r") {
      theScreen.lineBreak();
      return line;
    }
    // A backspace on an empty line does nothing. Otherwise the last byte goes and the cell to the
    // left is blanked with the cursor put back on it; at column 1 the byte goes but the screen is
    // left as it is.
    if (k == "\b") {
      if (line.empty()) continue;
      line.pop_back();
      int column = theScreen.cursorColumn();
      if (column > 1) {
        theScreen.locate(theScreen.cursorRow(), column - 1);
        theScreen.print(" ");
        theScreen.locate(theScreen.cursorRow(), column - 1);
      }
      continue;
    }
    // Only one-byte keys of code 32 or more are taken, so longer key texts and multi-byte
    // characters are dropped. This keeps every character of `line` one byte long, which lets
    // backspace remove one byte.
    if (k.size() == 1 && static_cast<unsigned char>(k[0]) >= 32) {
      line += k;
      theScreen.print(k);
    }
  }
}

void playTune(std::string_view tune) {
  auto notes = parseTune(tune);
  checkTermination();
  theBackend->playTune(theScreen, notes);
  checkTermination();
}


// Only stores a sig_atomic_t, so signal handlers can call it.
void requestTermination(int signal) { terminationSignal = signal; }
int pendingTermination() { return terminationSignal; }

void removeAtFatalSignal(const std::string& path) {
  // A path that does not fit with its NUL is not held, and neither is any path once all four slots
  // are taken; either way the call returns without a sign.
  if (path.size() >= sizeof fatalFiles[0]) return;
  for (int i = 0; i < kFatalFiles; ++i) {
    if (fatalFileHeld[i]) continue;
    std::memcpy(fatalFiles[i], path.c_str(), path.size() + 1);
    // The fence keeps the compiler from moving the flag store ahead of the copy, so a handler that
    // sees the flag set also sees the whole name.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    fatalFileHeld[i] = 1;
    return;
  }
}

// Every slot holding an equal name is cleared, so a path held twice is forgotten in full.
void forgetAtFatalSignal(const std::string& path) {
  for (int i = 0; i < kFatalFiles; ++i)
    if (fatalFileHeld[i] && path == fatalFiles[i]) fatalFileHeld[i] = 0;
}

// Does nothing but read sig_atomic_t flags and call unlink, so it can run inside a handler; the
// slots stay held.
void removeFilesAtFatalSignal() {
  for (int i = 0; i < kFatalFiles; ++i)
    if (fatalFileHeld[i]) ::unlink(fatalFiles[i]);
}

}  // namespace wordsets
