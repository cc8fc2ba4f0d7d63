#include "spell/encodings.h"

#include <cctype>

#include "text/text.h"

namespace wordsets {

namespace {

struct EightBitSet {
  const char* name;     // as Hunspell compares names
  char32_t upper[128];  // bytes 80-FF; 0 where the set has no character
};

constexpr EightBitSet kSets[] = {
#include "spell/encodings_table.inc"
};

std::string comparable(std::string_view name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<DictionaryEncoding> DictionaryEncoding::named(std::string_view name) {
  const std::string key = comparable(name);
  if (key == "utf8") return DictionaryEncoding{};
  for (const EightBitSet& set : kSets) {
    if (key != set.name) continue;
    DictionaryEncoding encoding;
    encoding.upper_ = set.upper;
    return encoding;
  }
  return std::nullopt;
}

bool DictionaryEncoding::encode(std::string_view utf8, std::string& out) const {
  out.clear();
  if (!upper_) {
    out = utf8;
    return true;
  }
  for (char32_t c : fromUtf8(utf8)) {
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    int byte = -1;
    for (int i = 0; i < 128 && byte < 0; ++i)
      if (upper_[i] == c) byte = 0x80 + i;
    if (byte < 0) return false;
    out += static_cast<char>(byte);
  }
  return true;
}

std::string DictionaryEncoding::decode(std::string_view bytes) const {
  if (!upper_) return toUtf8(fromUtf8(bytes));
  Text text;
  for (char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    text += u < 0x80 ? char32_t{u} : (upper_[u - 0x80] ? upper_[u - 0x80] : char32_t{0xFFFD});
  }
  return toUtf8(text);
}

}  // namespace wordsets
