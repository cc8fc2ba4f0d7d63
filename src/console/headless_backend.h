// The backend for tests: keys from a script, tunes recorded with their
// computed lengths and no real waiting. A script that runs out ends the run
// with ScriptEnded, so no test can hang.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace wordsets {

struct ScriptEnded {};

struct PlayedTune {
  std::vector<Note> notes;
  double seconds;
  std::string screenRow24;  // what row 24 showed while it played
  std::string screenRow25;
};

class HeadlessBackend : public Backend {
 public:
  void setKeys(std::string_view script);  // see parseKeyScript
  void addKeys(std::string_view script);
  void setKeyTexts(std::vector<std::string> keyTexts);  // key texts as readKey returns them
  size_t keysLeft() const { return keys_.size(); }

  std::string readKey(const Screen& screen) override;
  void playTune(const Screen& screen, const std::vector<Note>& notes) override;
  void present(const Screen&) override {}
  bool isMonochromeDisplay() const override { return monochrome; }

  bool monochrome = false;
  std::vector<PlayedTune> tunes;
  std::function<void()> beforeEachKey;  // the fuzzer checks its invariants here

 private:
  std::deque<std::string> keys_;
};

}  // namespace wordsets
