// The backend for tests: keys from a script, tunes recorded with their
// computed lengths and no real waiting. Its clock moves only when the script
// says so: "{Wait 2.5s}" lets that time pass (a wait with a deadline before
// its end returns there), so that timing is tested without waiting. "{Fail 9}"
// is a failure with that code where the key would be read, as a fault inside
// the program would be, so that the recoveries are tested. A script that runs out ends the run
// with ScriptEnded, so no test can hang; or, when pausing, the run waits for
// more keys (given from the test's thread) until it is finished.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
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
  size_t keysLeft() const;

  // Pausing (a run on its own thread): when the keys run out, readKey waits
  // for addKeys or finish instead of ending the run.
  void setPausing(bool on);
  void finish();  // a run waiting for keys ends with ScriptEnded
  // Waits until the run waits for keys with none left, or has ended.
  void waitUntilPaused();
  void runEnded();  // the run's thread says it has ended

  std::string readKey(const Screen& screen, Deadline until) override;
  Clock::time_point now() const override;
  void playTune(const Screen& screen, const std::vector<Note>& notes) override;
  void present(const Screen&) override {}

  std::vector<PlayedTune> tunes;
  std::function<void()> beforeEachKey;  // the fuzzer checks its invariants here
  Deadline waitedUntil;                 // the deadline of the last wait for a key

 private:
  struct Entry {
    std::string key;                   // a key text, or
    std::chrono::milliseconds wait{};  // with no key text, time that passes
    int failCode = 0;                  // or a failure with this code
  };
  std::deque<Entry> keys_;
  Clock::time_point clock_{};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool pausing_ = false;
  bool waiting_ = false;   // a readKey waits for keys
  bool finishing_ = false;
  bool runOver_ = false;
};

}  // namespace wordsets
