// The real terminal, through ncursesw: shows the Screen (only the cells that
// changed), decodes keys into key texts, rings tunes on the bell, restores the
// terminal on every way out.
#pragma once

#include <memory>
#include <string>

#include "console/backend.h"

namespace wordsets {

class TerminalBackend : public Backend {
 public:
  // Takes over the terminal; nullptr and a one-line reason when it cannot be driven.
  static std::unique_ptr<TerminalBackend> open(std::string& reason);
  ~TerminalBackend() override;

  std::string readKey(const Screen& screen) override;
  void playTune(const Screen& screen, const std::vector<Note>& notes) override;
  void present(const Screen& screen) override;
  bool isMonochromeDisplay() const override { return monochrome_; }

  // Gives the terminal back (also done by the destructor and on a crash).
  void restore();

 private:
  TerminalBackend() = default;
  bool tooSmall() const;
  void showTooSmall();
  std::string decodeEscape();
  int attributesFor(const struct Cell& cell);

  bool monochrome_ = false;
  bool utf8_ = true;
  bool restored_ = false;
  bool drawnOnce_ = false;
  int failedReads_ = 0;
  Screen shown_;  // what the terminal shows, to send only the cells that changed
  std::string pending_;  // key texts decoded ahead of their turn
};

}  // namespace wordsets
