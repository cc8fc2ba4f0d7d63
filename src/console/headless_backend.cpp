#include "console/headless_backend.h"

#include "console/keys.h"

namespace wordsets {

void HeadlessBackend::setKeys(std::string_view script) {
  keys_.clear();
  addKeys(script);
}

void HeadlessBackend::addKeys(std::string_view script) {
  for (auto& k : parseKeyScript(script)) keys_.push_back(std::move(k));
}

void HeadlessBackend::setKeyTexts(std::vector<std::string> keyTexts) {
  keys_.assign(std::make_move_iterator(keyTexts.begin()), std::make_move_iterator(keyTexts.end()));
}

std::string HeadlessBackend::readKey(const Screen&) {
  if (beforeEachKey) beforeEachKey();
  if (keys_.empty()) throw ScriptEnded{};
  std::string k = std::move(keys_.front());
  keys_.pop_front();
  return k;
}

void HeadlessBackend::playTune(const Screen& screen, const std::vector<Note>& notes) {
  tunes.push_back({notes, tuneSeconds(notes), screen.row(24), screen.row(25)});
}

}  // namespace wordsets
