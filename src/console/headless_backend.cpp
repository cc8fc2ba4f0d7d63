/*
 * Implements the test backend: addKeys turns a key script into a queue of entries (a key text, a
 * wait or a failure code), and readKey pops them under a mutex, moving a clock of its own on each
 * wait. A condition variable links the run's thread to the test's thread. With pausing on and the
 * queue empty, readKey sets waiting_ and sleeps until addKeys or finish, while waitUntilPaused
 * sleeps until that state or runEnded. setPausing clears finishing_ and runOver_, so it belongs
 * before each paused run.
 */
#include "console/headless_backend.h"

#include <algorithm>

#include "console/keys.h"
#include "text/failure.h"

#include <stdexcept>

namespace wordsets {

namespace {

constexpr std::string_view kWaitOpen = "{Wait ";
constexpr std::string_view kFailOpen = "{Fail ";

// The time of "{Wait 2.5s}".
std::chrono::milliseconds waitTime(std::string_view length) {
  // Rounded to the nearest millisecond: "2.5s" gives 2.5 seconds, 2500.5 after scaling and adding
  // one half, then 2500 ms.
  if (!length.ends_with('s')) throw std::invalid_argument("a wait is given in seconds: " + std::string(length));
  const double seconds = std::stod(std::string(length.substr(0, length.size() - 1)));
  return std::chrono::milliseconds(static_cast<long long>(seconds * 1000 + 0.5));
}

}  // namespace

void HeadlessBackend::setKeys(std::string_view script) {
  keys_.clear();
  addKeys(script);
}

void HeadlessBackend::addKeys(std::string_view script) {
  std::vector<Entry> keys;
  for (;;) {
    const size_t wait = script.find(kWaitOpen), failure = script.find(kFailOpen);
    // The earlier of the two markers is taken each round, and the keys before it are parsed as
    // plain script, so keys, waits and failures can interleave in any order.
    const size_t at = std::min(wait, failure);
    if (at == std::string_view::npos) break;
    const size_t close = script.find('}', at);
    if (close == std::string_view::npos) throw std::invalid_argument("an unclosed {Wait or {Fail in a key script");
    for (auto& k : parseKeyScript(script.substr(0, at))) keys.push_back({std::move(k)});
    const size_t open = at == wait ? kWaitOpen.size() : kFailOpen.size();
    const std::string_view inside = script.substr(at + open, close - at - open);
    if (at == wait)
      keys.push_back({{}, waitTime(inside)});
    else
      keys.push_back({{}, {}, std::stoi(std::string(inside))});
    // The script is cut after the '}', so the next search starts past this marker.
    script.remove_prefix(close + 1);
  }
  for (auto& k : parseKeyScript(script)) keys.push_back({std::move(k)});
  // The whole script is parsed before the lock is taken, so a bad script throws without adding
  // anything to the queue.
  std::lock_guard lock(mutex_);
  for (auto& k : keys) keys_.push_back(std::move(k));
  changed_.notify_all();
}

void HeadlessBackend::setKeyTexts(std::vector<std::string> keyTexts) {
  std::lock_guard lock(mutex_);
  keys_.clear();
  for (auto& k : keyTexts) keys_.push_back({std::move(k)});
}

size_t HeadlessBackend::keysLeft() const {
  std::lock_guard lock(mutex_);
  return keys_.size();
}

void HeadlessBackend::setPausing(bool on) {
  std::lock_guard lock(mutex_);
  pausing_ = on;
  finishing_ = false;
  runOver_ = false;
}

void HeadlessBackend::finish() {
  std::lock_guard lock(mutex_);
  finishing_ = true;
  changed_.notify_all();
}

void HeadlessBackend::waitUntilPaused() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return runOver_ || (waiting_ && keys_.empty()); });
}

void HeadlessBackend::runEnded() {
  std::lock_guard lock(mutex_);
  runOver_ = true;
  changed_.notify_all();
}

// A wait of the script lets its time pass; a deadline within it ends the
// read there, and the rest of the wait stays queued.
std::string HeadlessBackend::readKey(const Screen&, Deadline until) {
  std::unique_lock lock(mutex_);
  waitedUntil = until;
  for (;;) {
    // Called with the lock released because the hook may call now(), which takes the same mutex.
    if (beforeEachKey) {  // also before each of the script's waits
      lock.unlock();
      beforeEachKey();
      lock.lock();
    }
    // waiting_ and the notify wake waitUntilPaused; the wait then holds until addKeys adds keys or
    // finish is called.
    if (pausing_ && keys_.empty() && !finishing_) {
      waiting_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !keys_.empty() || finishing_; });
      waiting_ = false;
    }
    // Without pausing, or once finish has been called, an empty queue ends the run.
    if (keys_.empty()) throw ScriptEnded{};
    Entry e = std::move(keys_.front());
    keys_.pop_front();
    // A key is returned at once; the clock does not move for keys.
    if (!e.key.empty()) return e.key;
    if (e.failCode != 0) {
      lock.unlock();
      fail(e.failCode);
    }
    // When the deadline falls within the wait, the clock stops at the deadline and the rest of the
    // wait goes back to the front of the queue. For example, with the clock at 10 s, a 3 s wait
    // and a deadline at 11 s, the clock becomes 11 s, 2000 ms stays queued and "" is returned.
    // With a deadline already past (9 s), max keeps the clock at 10 s and the whole 3 s stays.
    const Clock::time_point end = clock_ + e.wait;
    if (until && *until <= end) {
      clock_ = std::max(clock_, *until);
      if (end > clock_) keys_.push_front({{}, std::chrono::duration_cast<std::chrono::milliseconds>(end - clock_)});
      return {};
    }
    clock_ = end;
  }
}

Clock::time_point HeadlessBackend::now() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

void HeadlessBackend::playTune(const Screen& screen, const std::vector<Note>& notes) {
  // Records rows 24 and 25 as they are shown when the tune starts; the clock does not move, so the
  // tune takes no scripted time.
  tunes.push_back({notes, tuneSeconds(notes), screen.row(24), screen.row(25)});
}

}  // namespace wordsets
