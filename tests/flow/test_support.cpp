/*
 * Helpers shared by the flow tests: key and text builders, readers that turn the console's cells
 * into UTF-8 rows, colours and the box drawn last, and the FlowTest fixture. SetUp moves each test
 * into a fresh temporary directory and points XDG_STATE_HOME beside it, and TearDown undoes both.
 * runStepsForOutcome runs the flow on its own thread against a pausing backend: each step adds
 * keys, waits for the pause, then checks the outcome, the rows and the step's own check before the
 * next keys go in. runForOutcome turns a script's end or a Failure into outcome codes.
 */
#include "flow/test_support.h"

#include <optional>

#include <fstream>
#include <sstream>

#include "safety/journal.h"
#include "safety/save_file.h"
#include "app/start_up.h"
#include "console/console.h"
#include "text/cp437.h"
#include "text/failure.h"
#include "files/text_files.h"
#include "dialogs/box.h"

namespace wordsets::test {

// A count of zero or less gives an empty string.
std::string times(const std::string& key, int n) {
  std::string s;
  while (n-- > 0) s += key;
  return s;
}

std::string utf8(const std::string& cp437Text) {
  std::string out;
  // Each byte is read as unsigned, so bytes above 127 reach the CP437 table as 128 to 255 rather
  // than as negative values.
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

namespace {

// A whole frame whose top-left corner is at (top, left); nothing when the
// cells there are not one (a box partly covered by a later one is not).
std::optional<BoxGeometry> frameAt(const Screen& s, int top, int left) {
  const auto ch = [&s](int r, int c) { return s.cell(r, c).ch; };
  // The top and bottom borders may carry a title: any character but another
  // frame's lines stands between the corners.
  const auto borderCell = [](char32_t c) { return c == U'\u2500' || c < 0x2500 || c > 0x257F; };
  // Walks right from the corner to the top-right corner; a corner right beside the first one
  // leaves no interior, so it is no box.
  int right = left + 1;
  while (right <= kScreenColumns && ch(top, right) != U'\u2510' && borderCell(ch(top, right))) ++right;
  if (right > kScreenColumns || ch(top, right) != U'\u2510' || right == left + 1) return std::nullopt;
  // The right side may hold the shaded scroll mark instead of a line, so a box with a scroll mark
  // still counts as whole.
  int bottom = top + 1;
  while (bottom <= kScreenRows && ch(bottom, left) == U'\u2502' &&
         (ch(bottom, right) == U'\u2502' || ch(bottom, right) == U'\u2591'))
    ++bottom;
  if (bottom > kScreenRows || ch(bottom, left) != U'\u2514' || ch(bottom, right) != U'\u2518') return std::nullopt;
  for (int c = left + 1; c < right; ++c)
    if (!borderCell(ch(bottom, c))) return std::nullopt;
  // Width and rows count only the interior: corners at columns 10 and 31 and rows 5 and 9 give
  // width 20 and 3 rows.
  return BoxGeometry{top, left, right - left - 1, bottom - top - 1};
}

}  // namespace

BoxGeometry boxOnScreen() {
  const Screen& s = screen();
  std::optional<BoxGeometry> found;
  // Of several whole frames, the one whose top row has the higher row stamp wins; when none is
  // found, the default BoxGeometry comes back, which callers detect with a width check.
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      if (s.cell(r, c).ch == U'\u250C')
        if (const std::optional<BoxGeometry> box = frameAt(s, r, c))
          if (!found || s.rowStamp(box->top) > s.rowStamp(found->top)) found = box;
  return found.value_or(BoxGeometry{});
}

int scrollMarkRow() {
  const BoxGeometry box = boxOnScreen();
  // Searches the right border column, one past the interior, for the shaded mark; 0 means no mark
  // or no box.
  for (int r = box.top + 1; r <= box.top + box.rows; ++r)
    if (screen().cell(r, box.left + box.width + 1).ch == U'\u2591') return r;
  return 0;
}

void FlowTest::SetUp() {
  oldDir_ = std::filesystem::current_path();
  // The process id and test name keep concurrent runs and separate tests out of each other's
  // directories.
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
  clearFileFault();
  resetAllState(editor_);
  settings_ = settingsFrom("", std::getenv).settings;
  prepareScreen();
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
  // outcome_ stays kWaitingForKeys until the code returns, which is what a step expects while the
  // flow still waits for keys.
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
  // The thread is joined here because assigning a new std::thread to a joinable one would
  // terminate the program.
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

std::vector<std::string> FlowTest::keptFiles(const std::string& name) const {
  std::vector<std::string> names;
  // The paths are found under ".", so the first two characters, "./", are dropped.
  for (const std::string& path : keptFilesIn(".", name)) names.push_back(path.substr(2));
  return names;
}

std::string FlowTest::keptText(const std::string& name) const {
  const std::vector<std::string> kept = keptFiles(name);
  // Several kept texts give a count instead of their contents, so an equality check fails and
  // shows how many there were.
  if (kept.size() > 1) return "(" + std::to_string(kept.size()) + " kept texts)";
  return kept.empty() ? "" : readFile(kept[0]);
}

// A pass without an exit status counts as having returned.
int outcomeOf(const PassEnd& pass) { return pass.exitStatus.value_or(kReturned); }

// A restart maps to kRestarted; any other end reports its own status.
int outcomeOf(const LoopEnd& end) { return end.kind == LoopEnd::Restart ? kRestarted : end.status; }

Catalog FlowTest::catalogNow() const {
  try {
    return readCatalog(settings_).catalog;
  } catch (const Failure&) {
    return {};  // no catalog: a flow run on its own
  }
}

int FlowTest::runForOutcome(const std::function<int()>& code) {
  try {
    return code();
  } catch (const ScriptEnded&) {
    // The script stopped, not the program: the journal the unwind left
    // belongs to no session that a later run should be offered.
    forgetJournalOfKeptText(editor_);
    return kWaitingForKeys;
  } catch (const Failure& failure) {
    ADD_FAILURE() << "failure " << failure.code << " at step " << failure.location << " reached the test: " << failure.reason;
    return kFailed;
  }
}

}  // namespace wordsets::test
