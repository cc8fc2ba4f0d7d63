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
  std::string noteText(std::string_view note) const { return terminalText(note, renderer_.utf8()); }

 private:
  TerminalBackend(TerminalTraits traits, KeyDecoder decoder)
      : renderer_(std::move(traits)), decoder_(std::move(decoder)) {}
  void write(const std::string& bytes);
  void readSize();
  bool tooSmall() const { return rows_ < kScreenRows || columns_ < kScreenColumns; }
  bool fillInput(int timeoutMs);
  int msUntil(Deadline until) const;
  void suspend();
  void resume();

  Renderer renderer_;
  KeyDecoder decoder_;
  std::string input_;         // bytes read and not yet decoded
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
