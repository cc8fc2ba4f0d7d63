#include "console/keys.h"

#include "text/text.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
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

// A paste in a key script: its bytes between these, as they stand.
constexpr std::string_view kPasteOpen = "{Paste}";
constexpr std::string_view kPasteClose = "{/Paste}";

constexpr char32_t kReplacementCharacter = U'\uFFFD';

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
    if (script.substr(i).starts_with(kPasteOpen)) {
      const size_t textStart = i + kPasteOpen.size();
      const size_t close = script.find(kPasteClose, textStart);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed {Paste} in key script");
      keys.push_back(key::pasted(script.substr(textStart, close - textStart)));
      i = close + kPasteClose.size() - 1;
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
  if (isPaste(keyText)) return std::string(kPasteOpen) + pastedText(keyText) + std::string(kPasteClose);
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

std::string typedCharset(std::string_view localeName) {
  const size_t dot = localeName.find('.');
  if (dot == std::string_view::npos) {
    const size_t at = localeName.find('@');
    const std::string_view language = localeName.substr(0, at);
    if (language.empty() || language == "C" || language == "POSIX") return "UTF-8";
    return at != std::string_view::npos && localeName.substr(at) == "@euro" ? "ISO-8859-15" : "ISO-8859-1";
  }
  const std::string_view codeset = localeName.substr(dot + 1, localeName.find('@', dot) - dot - 1);
  std::string folded;
  for (char c : codeset)
    if (c != '-' && c != '_') folded.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return folded == "utf8" || codeset.empty() ? "UTF-8" : std::string(codeset);
}

namespace {

// The first (up to) eight bytes as one word, the first in the lowest byte,
// and the mask of the first n of them: every key read is held against every
// sequence of the terminal (some sixty), a word at a time.
uint64_t head(std::string_view bytes) {
  uint64_t word = 0;
  for (size_t k = 0; k < std::min<size_t>(bytes.size(), 8); ++k)
    word |= static_cast<uint64_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
  return word;
}
uint64_t firstBytes(size_t n) { return n >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1; }

}  // namespace

KeyDecoder::KeyDecoder(std::vector<Sequence> sequences, const std::string& charset, PasteMarkers paste,
                       size_t maxPasteBytes)
    : sequences_(std::move(sequences)), paste_(std::move(paste)), maxPasteBytes_(maxPasteBytes) {
  if (paste_.start.empty() || paste_.end.empty()) paste_ = {};  // half a pair frames nothing
  // Longest first, so that a sequence wins over its own prefix.
  std::stable_sort(sequences_.begin(), sequences_.end(),
                   [](const Sequence& a, const Sequence& b) { return a.bytes.size() > b.bytes.size(); });
  for (const Sequence& s : sequences_) heads_.push_back(head(s.bytes));
  if (charset == "UTF-8") return;
  eightBit_ = Charset::named(charset);
  if (eightBit_) return;
  iconv_t converter = iconv_open("UTF-32LE", charset.c_str());
  if (converter != reinterpret_cast<iconv_t>(-1))
    converter_ = std::shared_ptr<void>(converter, [](void* c) { iconv_close(static_cast<iconv_t>(c)); });
}

KeyDecoder::Result KeyDecoder::decode(std::string_view bytes, bool final) const {
  if (bytes.empty()) return {Result::Nothing, {}, 0};
  if (!paste_.start.empty()) {
    if (bytes.starts_with(paste_.start)) return decodePaste(bytes);
    if (!final && std::string_view(paste_.start).starts_with(bytes)) return {Result::Partial, {}, 0};
    // An end marker without its start: the end of a paste cut short (its
    // start read before a stop), or a terminal's slip. No key either way.
    if (bytes.starts_with(paste_.end)) return {Result::Nothing, {}, paste_.end.size()};
  }
  bool prefixOfSequence = false;
  const uint64_t in = head(bytes);
  for (size_t i = 0; i < sequences_.size(); ++i) {
    const Sequence& s = sequences_[i];
    const size_t length = s.bytes.size();
    if (length <= 8) {  // nearly all: compared as words
      if (length <= bytes.size()) {
        if ((in & firstBytes(length)) == heads_[i]) return {Result::Key, s.keyText, length};
      } else if ((heads_[i] & firstBytes(bytes.size())) == in) {
        prefixOfSequence = true;
      }
      continue;
    }
    if (length <= bytes.size() && bytes.compare(0, length, s.bytes) == 0) return {Result::Key, s.keyText, length};
    if (length > bytes.size() && s.bytes.compare(0, bytes.size(), bytes) == 0) prefixOfSequence = true;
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
  if (eightBit_) return decodeEightBit(bytes);
  return converter_ ? decodeConverted(bytes, final) : decodeUtf8(bytes, final);
}

namespace {

// A typed character's key text is the character in UTF-8; a C1 control code
// is no key.
KeyDecoder::Result typedCharacter(char32_t c, size_t length) {
  if (c < 0xA0) return {KeyDecoder::Result::Nothing, {}, length};
  std::string text;
  appendUtf8(text, c);
  return {KeyDecoder::Result::Key, text, length};
}

// Whether the bytes begin a UTF-8 sequence that more bytes could complete:
// one of the two extreme continuation bytes completes every valid start.
bool startsUtf8(std::string_view bytes, size_t length) {
  for (char filler : {'\x80', '\xBF'}) {
    std::string whole(bytes);
    whole.resize(length, filler);
    if (utf8SequenceLength(whole, 0) == length) return true;
  }
  return false;
}

}  // namespace

KeyDecoder::Result KeyDecoder::decodeUtf8(std::string_view bytes, bool final) const {
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  if (length > 1 && bytes.size() < length && startsUtf8(bytes, length)) {
    if (!final) return {Result::Partial, {}, 0};  // the rest is on its way
    return {Result::Refused, {}, bytes.size()};   // it never came
  }
  // A byte that starts no character is refused alone: what follows it is read on its own.
  if (length == 1 || utf8SequenceLength(bytes, 0) != length) return {Result::Refused, {}, 1};
  return typedCharacter(singleCharacter(bytes.substr(0, length)), length);
}

// A byte a character, by the set's table; a byte the set leaves out is refused.
KeyDecoder::Result KeyDecoder::decodeEightBit(std::string_view bytes) const {
  const char32_t c = eightBit_->character(static_cast<unsigned char>(bytes[0]));
  if (c == 0) return {Result::Refused, {}, 1};
  return typedCharacter(c, 1);
}

// Through the C library's converter, one character at a time.
KeyDecoder::Result KeyDecoder::decodeConverted(std::string_view bytes, bool final) const {
  const iconv_t converter = static_cast<iconv_t>(converter_.get());
  iconv(converter, nullptr, nullptr, nullptr, nullptr);  // a shift state from last time goes
  std::string input(bytes.substr(0, 8));  // more than the longest character of any set
  char* in = input.data();
  size_t inLeft = input.size();
  unsigned char out[4];
  char* outAt = reinterpret_cast<char*>(out);
  size_t outLeft = sizeof out;
  const bool failed = iconv(converter, &in, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1);
  const int err = errno;
  const size_t used = static_cast<size_t>(in - input.data());
  if (outLeft == 0 && used > 0) {
    char32_t c = 0;
    for (int i = 3; i >= 0; --i) c = c << 8 | out[i];
    return typedCharacter(c, used);
  }
  if (failed && err == EINVAL && !final) return {Result::Partial, {}, 0};  // cut short: the rest may come
  return {Result::Refused, {}, failed && err == EINVAL ? input.size() : 1};
}

// The bytes from the start marker on: a whole paste, an unfinished one, or
// one longer than the cap. The end marker is looked for only within the
// cap's reach, so that a long paste costs no more to look through.
KeyDecoder::Result KeyDecoder::decodePaste(std::string_view bytes) const {
  const std::string_view body = bytes.substr(paste_.start.size());
  const size_t reach = maxPasteBytes_ + paste_.end.size();
  const size_t end = body.substr(0, reach).find(paste_.end);
  if (end != std::string_view::npos && end <= maxPasteBytes_)
    return {Result::Key, key::pasted(pasteText(body.substr(0, end))), paste_.start.size() + end + paste_.end.size()};
  if (end == std::string_view::npos && body.size() < reach) return {Result::Partial, {}, 0, true};
  return {Result::Key, key::pasted(pasteText(body.substr(0, maxPasteBytes_))), paste_.start.size() + maxPasteBytes_,
          false, true};
}

KeyDecoder::PasteRest KeyDecoder::skipPasteRest(std::string_view bytes) const {
  const size_t end = bytes.find(paste_.end);
  if (end != std::string_view::npos) return {end + paste_.end.size(), true};
  const size_t tail = std::min(bytes.size(), paste_.end.size() - 1);  // may be the marker's first bytes
  return {bytes.size() - tail, false};
}

// Pasted bytes in UTF-8, as typed characters are read (the typed character
// set); a byte that is no character of the set becomes U+FFFD. Controls stay.
std::string KeyDecoder::pasteText(std::string_view bytes) const {
  std::string text;
  text.reserve(bytes.size());
  if (eightBit_) {
    for (char b : bytes) {
      const char32_t c = eightBit_->character(static_cast<unsigned char>(b));
      appendUtf8(text, c != 0 || b == 0 ? c : kReplacementCharacter);
    }
    return text;
  }
  if (!converter_) {
    for (size_t i = 0; i < bytes.size();) {
      const size_t length = utf8SequenceLength(bytes, i);
      if (length == 0) {
        appendUtf8(text, kReplacementCharacter);
        ++i;
      } else {
        text.append(bytes.substr(i, length));
        i += length;
      }
    }
    return text;
  }
  const iconv_t converter = static_cast<iconv_t>(converter_.get());
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::string input(bytes);
  char* in = input.data();
  size_t inLeft = input.size();
  while (inLeft > 0) {
    unsigned char out[4096];
    char* outAt = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    const bool failed = iconv(converter, &in, &inLeft, &outAt, &outLeft) == static_cast<size_t>(-1);
    const int err = errno;
    for (size_t k = 0; k + 4 <= sizeof out - outLeft; k += 4) {
      char32_t c = 0;
      for (size_t b = 4; b-- > 0;) c = c << 8 | out[k + b];  // UTF-32LE
      appendUtf8(text, c);
    }
    if (failed && err != E2BIG) {  // no character of the set (or one cut short at the end)
      appendUtf8(text, kReplacementCharacter);
      ++in;
      --inLeft;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return text;
}

char32_t keyCharacter(const std::string& keyText) {
  return keyText.empty() || keyText[0] == '\0' ? 0 : singleCharacter(keyText);
}

}  // namespace wordsets
