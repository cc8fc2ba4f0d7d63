#include "console/keys.h"

#include "text/text.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

#include "text/cp437.h"

namespace wordsets {

namespace {

struct NamedKey {
  std::string_view name;
  std::string text;
};

const std::vector<NamedKey>& namedKeys() {
  static const std::vector<NamedKey> keys = [] {
    std::vector<NamedKey> k = {
        {"Up", key::Up},          {"Down", key::Down},   {"Left", key::Left},
        {"Right", key::Right},    {"Home", key::Home},   {"End", key::End},
        {"PgUp", key::PgUp},      {"PgDn", key::PgDn},   {"Ins", key::Ins},
        {"Del", key::Del},        {"Enter", key::Enter}, {"Esc", key::Esc},
        {"Bksp", key::Backspace}, {"Tab", key::Tab},     {"{", "{"},
    };
    static constexpr std::array<std::string_view, 12> kF = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                            "F7", "F8", "F9", "F10", "F11", "F12"};
    static constexpr std::array<std::string_view, 10> kShiftF = {"Shift-F1", "Shift-F2", "Shift-F3", "Shift-F4",
                                                                 "Shift-F5", "Shift-F6", "Shift-F7", "Shift-F8",
                                                                 "Shift-F9", "Shift-F10"};
    static constexpr std::array<std::string_view, 26> kCtrl = {
        "Ctrl-A", "Ctrl-B", "Ctrl-C", "Ctrl-D", "Ctrl-E", "Ctrl-F", "Ctrl-G", "Ctrl-H", "Ctrl-I",
        "Ctrl-J", "Ctrl-K", "Ctrl-L", "Ctrl-M", "Ctrl-N", "Ctrl-O", "Ctrl-P", "Ctrl-Q", "Ctrl-R",
        "Ctrl-S", "Ctrl-T", "Ctrl-U", "Ctrl-V", "Ctrl-W", "Ctrl-X", "Ctrl-Y", "Ctrl-Z"};
    for (int i = 0; i < 12; ++i) k.push_back({kF[i], key::F(i + 1)});
    for (int i = 0; i < 10; ++i) k.push_back({kShiftF[i], key::ShiftF(i + 1)});
    for (int i = 0; i < 26; ++i) k.push_back({kCtrl[i], key::ctrl(static_cast<char>('A' + i))});
    return k;
  }();
  return keys;
}

// Final characters of CSI/SS3 cursor keys, and the numbers of "CSI n ~" keys.
std::string finalKey(char final) {
  switch (final) {
    case 'A': return key::Up;
    case 'B': return key::Down;
    case 'C': return key::Right;
    case 'D': return key::Left;
    case 'H': return key::Home;
    case 'F': return key::End;
    case 'P': return key::F(1);
    case 'Q': return key::F(2);
    case 'R': return key::F(3);
    case 'S': return key::F(4);
    default: return {};
  }
}

std::string tildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return key::Home;
    case 2: return key::Ins;
    case 3: return key::Del;
    case 4:
    case 8: return key::End;
    case 5: return key::PgUp;
    case 6: return key::PgDn;
    case 11:
    case 12:
    case 13:
    case 14: return key::F(n - 10);
    case 15: return key::F(5);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return key::F(n - 11);
    case 23:
    case 24: return key::F(n - 12);
    default: return {};
  }
}

// xterm's modifier parameter: 2 Shift, 5 Ctrl, 3 Alt. F1-F10 with a modifier
// become the PC's shifted function keys; other modified keys are not used.
std::string withModifier(const std::string& plain, int modifier) {
  if (modifier <= 1) return plain;
  for (int n = 1; n <= 10; ++n) {
    if (plain != key::F(n)) continue;
    if (modifier == 2) return key::ShiftF(n);
    if (modifier == 5) return key::CtrlF(n);
    if (modifier == 3) return key::AltF(n);
  }
  return {};
}

}  // namespace

std::vector<std::string> parseKeyScript(std::string_view script) {
  std::vector<std::string> keys;
  for (size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '{') {
      // One character: a UTF-8 sequence is one key.
      const unsigned char lead = static_cast<unsigned char>(script[i]);
      size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      length = std::min(length, script.size() - i);
      keys.emplace_back(script.substr(i, length));
      i += length - 1;
      continue;
    }
    size_t close = script.find('}', i + 2);
    if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in key script");
    std::string_view name = script.substr(i + 1, close - i - 1);
    bool found = false;
    for (const NamedKey& k : namedKeys()) {
      if (k.name == name) {
        keys.push_back(k.text);
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("unknown key name {" + std::string(name) + "}");
    i = close;
  }
  return keys;
}

std::string keyName(const std::string& keyText) {
  for (const NamedKey& k : namedKeys())
    if (k.text == keyText && k.name != "{") return "{" + std::string(k.name) + "}";
  if (keyText.size() == 2 && keyText[0] == '\0')
    return "{scan " + std::to_string(static_cast<unsigned char>(keyText[1])) + "}";
  return keyText;
}

EscapeDecode decodeEscapeSequence(std::string_view bytes) {
  if (bytes.empty()) return {EscapeDecode::Partial, {}, 0};
  char intro = bytes[0];
  if (intro == 'O') {  // SS3: ESC O final
    if (bytes.size() < 2) return {EscapeDecode::Partial, {}, 0};
    std::string k = finalKey(bytes[1]);
    return {k.empty() ? EscapeDecode::Unknown : EscapeDecode::Key, k, 2};
  }
  if (intro != '[') return {EscapeDecode::Unknown, {}, 0};
  // CSI: parameters (digits and ';'), then one final byte 0x40-0x7E.
  std::array<int, 2> params{0, 0};
  int count = 0;
  for (size_t i = 1; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      if (count < 2) params[count] = std::min(params[count] * 10 + (c - '0'), 9999);
      continue;
    }
    if (c == ';') {
      ++count;
      continue;
    }
    if (c < 0x40 || c > 0x7e) return {EscapeDecode::Unknown, {}, i + 1};
    int modifier = count >= 1 ? params[1] : 0;
    std::string plain = c == '~' ? tildeKey(params[0]) : finalKey(c);
    std::string k = plain.empty() ? std::string() : withModifier(plain, modifier);
    return {k.empty() ? EscapeDecode::Unknown : EscapeDecode::Key, k, i + 1};
  }
  return {EscapeDecode::Partial, {}, 0};
}

KeyDecoder::KeyDecoder(std::vector<Sequence> sequences, bool utf8) : sequences_(std::move(sequences)), utf8_(utf8) {
  // Longest first, so that a sequence wins over its own prefix.
  std::stable_sort(sequences_.begin(), sequences_.end(),
                   [](const Sequence& a, const Sequence& b) { return a.bytes.size() > b.bytes.size(); });
}

KeyDecoder::Result KeyDecoder::decode(std::string_view bytes, bool final) const {
  if (bytes.empty()) return {Result::Nothing, {}, 0};
  bool prefixOfSequence = false;
  for (const Sequence& s : sequences_) {
    if (s.bytes.size() <= bytes.size() && bytes.compare(0, s.bytes.size(), s.bytes) == 0)
      return {Result::Key, s.keyText, s.bytes.size()};
    if (s.bytes.size() > bytes.size() && s.bytes.compare(0, bytes.size(), bytes) == 0) prefixOfSequence = true;
  }
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1b) {
    if (bytes.size() == 1) {
      if (!final) return {Result::Partial, {}, 0};
      return {Result::Key, key::Esc, 1};
    }
    EscapeDecode d = decodeEscapeSequence(bytes.substr(1));
    if (d.kind == EscapeDecode::Key) return {Result::Key, d.keyText, d.length + 1};
    if ((d.kind == EscapeDecode::Partial || prefixOfSequence) && !final) return {Result::Partial, {}, 0};
    if (d.kind == EscapeDecode::Unknown && d.length > 0) return {Result::Nothing, {}, d.length + 1};
    if (d.kind == EscapeDecode::Partial && bytes[1] == '[') return {Result::Nothing, {}, bytes.size()};
    return {Result::Key, key::Esc, 1};  // Esc, then whatever follows on its own
  }
  if (prefixOfSequence && !final) return {Result::Partial, {}, 0};
  if (first == 0x7f || first == 0x08) return {Result::Key, key::Backspace, 1};
  if (first == 0) return {Result::Nothing, {}, 1};  // NUL would read as the start of an extended key
  if (first < 0x80) return {Result::Key, std::string(1, static_cast<char>(first)), 1};
  char32_t glyph = first;
  size_t length = 1;
  if (utf8_) {
    length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (length == 1) return {Result::Nothing, {}, 1};  // a stray continuation byte
    if (bytes.size() < length)
      return final ? Result{Result::Nothing, {}, bytes.size()} : Result{Result::Partial, {}, 0};
    glyph = first & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if ((c & 0xC0) != 0x80) return {Result::Nothing, {}, i};
      glyph = (glyph << 6) | (c & 0x3F);
    }
  }
  // A typed character's key text is the character in UTF-8.
  if (glyph < 0xA0 || glyph > 0x10FFFF || (glyph >= 0xD800 && glyph <= 0xDFFF)) return {Result::Nothing, {}, length};
  std::string text;
  appendUtf8(text, glyph);
  return {Result::Key, text, length};
}

char32_t keyCharacter(const std::string& keyText) {
  return keyText.empty() || keyText[0] == '\0' ? 0 : singleCharacter(keyText);
}

}  // namespace wordsets
