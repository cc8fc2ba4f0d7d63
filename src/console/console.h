// The console operations through which every screen, key, tune and file of the
// program passes (files: text_files.h). They work on one Screen and one Backend.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen.h"

namespace wordsets {

// Thrown out of readKey when SIGTERM or SIGHUP arrived (or the terminal went
// away); main ends the program after restoring the terminal.
struct Termination {
  int signal;
};

void setBackend(Backend* backend);
Backend& backend();
Screen& screen();


void setTextMode();
void clearScreen();
void setColour(int fg, int bg);
void setUnderline(bool on);  // the next prints underline their cells (Screen::setUnderline)
bool underline();
void locate(int row, int column);
void locate(int row, int column, bool visible);
void setCursorVisible(bool visible);
void print(std::string_view utf8);
void printLine(std::string_view utf8);
void print(TextView text);
void printLine(TextView text);
void print(char32_t c);
void printNumber(long long n);  // sign position, digits, one trailing blank
int cursorRow();
int cursorColumn();
char32_t screenChar(int row, int column);  // the character shown
// Rows top..bottom move up by `shift` (down when negative), the rows left
// behind blank in the current colours; each moved row keeps its number, so
// that the terminal is told to scroll instead of being sent the rows again.
void moveRows(int top, int bottom, int shift);
void clearRows(int top, int bottom);  // blank in the current colours, as clearScreen leaves them
// A row's cells as they stand, and put back (a row kept to be drawn again).
const RowCells& rowCells(int row);
void putRow(int row, const RowCells& cells);
void underlineRow(int row, const RowUnderline& marks);  // Screen::underlineRow
// Every row of a screen kept before a box went over it, put back once the
// box has closed: a box blanks its area, and a screen that stays behind the
// next box (a menu, the editor's window) must not show the hole under it.
void putBackScreen(const Screen& kept);
// A number that changes whenever the row is written (Screen::rowStamp).
std::uint64_t rowStamp(int row);
// The colours the next print takes.
int currentForeground();
int currentBackground();
std::string readKey();     // "" when no key came (or the idle work ran)
std::string waitForKey();  // polls readKey until a key comes
std::string inputLine();   // echoes typed characters until Enter
void playTune(std::string_view tune);

// Work that may wait a little but must not be forgotten: the journal of
// unsaved text. While work is set, each key read arms it (any key may change
// the text), due `delay` after the first key since it last ran; later keys
// do not push it back, nor does a tune. The key wait runs it when it is due,
// after the screen shows the last key, and before the program stops for job
// control. With nothing armed the wait has no timeout and no wake-up.
void setIdleWork(std::function<void()> work, std::chrono::milliseconds delay);
void clearIdleWork();
void runIdleWorkNow();  // when armed: runs it now (before a stop, before the text is let go)

// Signal handlers only set this; readKey turns it into a Termination.
void requestTermination(int signal);
int pendingTermination();

// Files that must not outlive the program (a claim on a word file). An unwind
// removes them through their owners; a signal that ends the program without
// one (a crash, SIGQUIT) removes them in its handler, which can only unlink
// names held ready here. A few at a time: more are simply not held.
void removeAtFatalSignal(const std::string& path);
void forgetAtFatalSignal(const std::string& path);
void removeFilesAtFatalSignal();  // async-signal-safe

}  // namespace wordsets
