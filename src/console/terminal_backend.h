// The real terminal: raw mode, the terminal's description from terminfo,
// keys decoded into key texts, the Screen shown through our own renderer
// (only what changed), tunes rung on the bell, and the terminal restored on
// every way out.
#pragma once

#include <memory>
#include <string>

#include "console/backend.h"
#include "console/keys.h"
#include "console/renderer.h"

namespace wordsets {

// Bracketed paste as a terminal does it: what turns it on and off, and the
// markers it puts around a paste. All empty: the terminal has none, and a
// paste arrives as typed keys.
struct BracketedPaste {
  std::string on, off;
  PasteMarkers markers;
};

// terminfo's BE and BD (with PS and PE) where the entry has them
// (`fromTerminfo`, empty where not); otherwise xterm's sequences for a
// terminal of xterm's kind, by terminfo's XT flag or the family its name
// (`term`) gives (xterm-kitty, tmux-256color, rxvt-unicode...); none on the
// Linux console and any other terminal.
BracketedPaste bracketedPaste(std::string_view term, bool xtermFlag, BracketedPaste fromTerminfo);

// A message for the terminal before it is taken (a wrong option), as
// terminalText shows it in the locale's character set.
std::string messageText(std::string_view message);

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal; nullptr and a one-line reason when it cannot be driven.
  static std::unique_ptr<TerminalBackend> open(std::string& reason);
  ~TerminalBackend() override;

  std::string readKey(const Screen& screen, Deadline until) override;
  void playTune(const Screen& screen, const std::vector<Note>& notes) override;
  void present(const Screen& screen) override;

  // Gives the terminal back (also done by the destructor and on a crash).
  void restore();

  // A note for the terminal once it is given back, as terminalText shows it.
  std::string noteText(std::string_view note) const { return terminalText(note, renderer_.utf8(), renderer_.charset()); }

 private:
  TerminalBackend(TerminalTraits traits, KeyDecoder decoder)
      : renderer_(std::move(traits)), decoder_(std::move(decoder)) {}
  void write(const std::string& bytes);
  void readSize();
  bool tooSmall() const { return rows_ < kScreenRows || columns_ < kScreenColumns; }
  bool fillInput(int timeoutMs, size_t readSize = 512);
  int msUntil(Deadline until) const;
  void suspend();
  void resume();

  Renderer renderer_;
  KeyDecoder decoder_;
  std::string input_;         // bytes read and not yet decoded
  bool skippingPaste_ = false;  // the rest of a paste cut at the cap is still coming: no keys in it
  bool readFilledBuffer_ = false;  // the last read may have left bytes in the terminal
  std::string restoreBytes_;  // what gives the terminal back
  std::string enterBytes_;    // what takes it over: alternate screen, line drawing, keypad
  bool restored_ = false;
  bool showingTooSmall_ = false;
  std::pair<int, int> shownSize_{0, 0};  // rows, columns the too-small message was written for
  int rows_ = 0, columns_ = 0;
  int escapeDelayMs_ = 25;
};

}  // namespace wordsets
