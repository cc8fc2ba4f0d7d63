#include "console/headless_backend.h"

#include "console/keys.h"

namespace wordsets {

void HeadlessBackend::setKeys(std::string_view script) {
  keys_.clear();
  addKeys(script);
}

void HeadlessBackend::addKeys(std::string_view script) {
  auto keys = parseKeyScript(script);
  std::lock_guard lock(mutex_);
  for (auto& k : keys) keys_.push_back(std::move(k));
  changed_.notify_all();
}

void HeadlessBackend::setKeyTexts(std::vector<std::string> keyTexts) {
  std::lock_guard lock(mutex_);
  keys_.assign(std::make_move_iterator(keyTexts.begin()), std::make_move_iterator(keyTexts.end()));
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

std::string HeadlessBackend::readKey(const Screen&) {
  if (beforeEachKey) beforeEachKey();
  std::unique_lock lock(mutex_);
  if (pausing_ && keys_.empty() && !finishing_) {
    waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !keys_.empty() || finishing_; });
    waiting_ = false;
  }
  if (keys_.empty()) throw ScriptEnded{};
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void HeadlessBackend::playTune(const Screen& screen, const std::vector<Note>& notes) {
  tunes.push_back({notes, tuneSeconds(notes), screen.row(24), screen.row(25)});
}

}  // namespace wordsets
