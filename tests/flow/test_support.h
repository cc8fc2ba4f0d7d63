// Flow tests: the program's screens driven through the headless backend in a
// temporary directory, with the screen read back as UTF-8 rows.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/catalog.h"
#include "app/catalog_loop.h"
#include "app/settings.h"
#include "console/headless_backend.h"
#include "dialogs/box.h"
#include "editor/editor_state.h"

namespace wordsets::test {

// A screen row (or rows from..to joined by newlines) with the code page 437
// glyphs as UTF-8, so expectations read like the screen.
std::string screenRow(int row);
std::string screenRows(int from, int to);
std::string utf8(const std::string& cp437Text);

// A key script of the key n times ("{Down}", 3 gives "{Down}{Down}{Down}").
std::string times(const std::string& key, int n);

// Colour pair of a cell as "fg/bg".
std::string colourAt(int row, int column);

// The box on the screen, read off its frame: the one drawn last where
// several stand whole (a box another covers in part is none); all zero
// when there is none.
BoxGeometry boxOnScreen();

// The row of the scroll-bar mark in the right border of the box drawn last
// (a menu's); 0 when the border has none.
int scrollMarkRow();

// Whether a screen row holds the text; on failure the message shows the row.
::testing::AssertionResult rowHas(int row, const std::string& text);

// How a run of the program's code ended (run's results).
enum Outcome : int {
  kWaitingForKeys = -1,  // the keys ran out (or, in steps, it waits for the next)
  kReturned = -2,        // the code returned
  kFailed = -3,          // a failure reached the test
  kRestarted = -4,       // the program started afresh
  // 0 and above: the program ended with that exit status
};

// What the app's code returned, as an outcome: a catalog pass's exit status
// (kReturned when the loop would go on), or how the catalog loop ended.
int outcomeOf(const PassEnd& pass);
int outcomeOf(const LoopEnd& end);

// The code as a function giving its outcome: kReturned for code that returns
// nothing, else what its result says.
template <typename Code>
std::function<int()> withOutcome(Code code) {
  return [code] {
    if constexpr (std::is_void_v<std::invoke_result_t<const Code&>>) {
      code();
      return static_cast<int>(kReturned);
    } else {
      return outcomeOf(code());
    }
  };
}

// One step of a flow run in steps: keys in, then the rows expected to hold
// texts (a row and a text each) once the flow waits again or has ended.
struct Step {
  std::string keys;
  std::vector<std::pair<int, std::string>> rows;
  int outcome = kWaitingForKeys;
  std::function<void()> check = nullptr;  // more checks while the flow waits (files on disk)
};

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void writeFile(const std::string& name, const std::string& bytes);
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;
  // The kept texts of the word file `name` beside it (dated NAME.….save, and
  // an earlier version's NAME.save), in name order.
  std::vector<std::string> keptFiles(const std::string& name) const;
  // The only one's bytes: "" when there is none, "(N kept texts)" for more.
  std::string keptText(const std::string& name) const;

  void keys(const std::string& script) { backend_.setKeys(script); }

  // The catalog as a pass would read it now (empty where there is none),
  // for a flow run on its own.
  Catalog catalogNow() const;

  // Runs the code until the key script runs out (kWaitingForKeys) or it
  // returns: kReturned, or the program's end that its result gives (an exit
  // status, kRestarted).
  template <typename Code>
  int run(Code code) {
    return runForOutcome(withOutcome(code));
  }

  // The code on its own thread, paused whenever it waits for a key; each
  // step gives it keys and checks the rows when it waits again or has ended.
  template <typename Code>
  void runInSteps(Code code, const std::vector<Step>& steps) {
    runStepsForOutcome(withOutcome(code), steps);
  }

  HeadlessBackend backend_;
  Editor editor_;      // the program's editor, which the flows are handed
  Settings settings_;  // the command line's and environment's, as main makes them
  std::thread flow_;   // a flow run in steps
  std::atomic<int> outcome_ = kWaitingForKeys;
  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
  // $XDG_STATE_HOME for the test: beside its directory.
  std::string stateDir() const { return dir_.string() + "-state"; }

 private:
  int runForOutcome(const std::function<int()>& code);
  void runStepsForOutcome(const std::function<int()>& code, const std::vector<Step>& steps);
};

}  // namespace wordsets::test
