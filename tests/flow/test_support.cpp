#include "flow/test_support.h"

#include <fstream>
#include <sstream>

#include "app/app_state.h"
#include "app/journal.h"
#include "app/start_up.h"
#include "console/console.h"
#include "text/cp437.h"
#include "text/failure.h"
#include "files/text_files.h"
#include "dialogs/box.h"

namespace wordsets::test {

std::string times(const std::string& key, int n) {
  std::string s;
  while (n-- > 0) s += key;
  return s;
}

std::string utf8(const std::string& cp437Text) {
  std::string out;
  for (char c : cp437Text) appendUtf8(out, cp437Glyph(static_cast<unsigned char>(c)));
  return out;
}

std::string screenRow(int row) { return screen().rowUtf8(row); }

std::string screenRows(int from, int to) {
  std::string out;
  for (int r = from; r <= to; ++r) out += screenRow(r) + (r < to ? "\n" : "");
  return out;
}

std::string colourAt(int row, int column) {
  const Cell& c = screen().cell(row, column);
  return std::to_string(c.fg) + "/" + std::to_string(c.bg);
}

int scrollMarkRow() {
  const BoxGeometry box = lastBox();
  for (int r = box.top + 1; r <= box.top + box.rows; ++r)
    if (screen().cell(r, box.left + box.width + 1).ch == U'\u2591') return r;
  return 0;
}

void FlowTest::SetUp() {
  oldDir_ = std::filesystem::current_path();
  dir_ = std::filesystem::temp_directory_path() / ("wordsets-test-" + std::to_string(::getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  std::filesystem::current_path(dir_);
  // What the program keeps outside a set goes beside the test's directory,
  // never into the home of whoever runs the tests.
  std::filesystem::remove_all(stateDir());
  ::setenv("XDG_STATE_HOME", stateDir().c_str(), 1);
  setBackend(&backend_);
  setCommandLine("");
  clearFileFault();
  resetAllState(editor_);
  prepareTables();
}

::testing::AssertionResult rowHas(int row, const std::string& text) {
  const std::string shown = screenRow(row);
  if (shown.find(text) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " is \"" << shown << "\", without \"" << text << "\"";
}

void FlowTest::runStepsForOutcome(const std::function<int()>& code, const std::vector<Step>& steps) {
  backend_.setKeys("");
  backend_.setPausing(true);
  outcome_ = kWaitingForKeys;
  flow_ = std::thread([this, code] {
    outcome_ = runForOutcome(code);
    backend_.runEnded();
  });
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    backend_.addKeys(step.keys);
    backend_.waitUntilPaused();
    EXPECT_EQ(outcome_.load(), step.outcome) << "step " << i + 1 << ": " << step.keys;
    for (const auto& [row, text] : step.rows) EXPECT_TRUE(rowHas(row, text)) << "step " << i + 1 << ": " << step.keys;
    if (step.check) step.check();
  }
  backend_.finish();
  flow_.join();
  backend_.setPausing(false);
}

void FlowTest::TearDown() {
  clearFileFault();
  std::filesystem::current_path(oldDir_);
  std::filesystem::remove_all(dir_);
  std::filesystem::remove_all(stateDir());
  ::unsetenv("XDG_STATE_HOME");
}

void FlowTest::writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::string FlowTest::readFile(const std::string& name) const {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool FlowTest::fileExists(const std::string& name) const { return std::filesystem::exists(name); }

int outcomeOf(const PassEnd& pass) { return pass.exitStatus.value_or(kReturned); }

int outcomeOf(const LoopEnd& end) { return end.kind == LoopEnd::Restart ? kRestarted : end.status; }

int FlowTest::runForOutcome(const std::function<int()>& code) {
  try {
    return code();
  } catch (const ScriptEnded&) {
    // The script stopped, not the program: the journal the unwind left
    // belongs to no session that a later run should be offered.
    forgetJournalOfKeptText();
    return kWaitingForKeys;
  } catch (const Failure& failure) {
    ADD_FAILURE() << "failure " << failure.code << " at step " << failure.location << " reached the test: " << failure.reason;
    return kFailed;
  }
}

}  // namespace wordsets::test
