/*
 * Turns a dictionary's SET name into a DictionaryEncoding and converts words between UTF-8 and
 * that set. named normalises the name and looks it up in kHunspellSets, keeping a Charset pointer
 * only for the 8-bit sets. encode and decode pass UTF-8 through when that pointer is null, and
 * otherwise go character by character through the Charset's byte and character lookups.
 */
#include "spell/encodings.h"

#include <cctype>
#include <string>
#include <utility>

#include "text/text.h"

namespace wordsets {

namespace {

// The sets Hunspell knows, by its names as it compares them (lower case,
// letters and digits), and the table of each: a dictionary naming any
// other would not load in Hunspell either.
constexpr std::pair<std::string_view, std::string_view> kHunspellSets[] = {
    {"iso88591", "iso88591"},   {"iso88592", "iso88592"},     {"iso88593", "iso88593"},
    {"iso88594", "iso88594"},   {"iso88595", "iso88595"},     {"iso88596", "iso88596"},
    {"iso88597", "iso88597"},   {"iso88598", "iso88598"},     {"iso88599", "iso88599"},
    {"iso885910", "iso885910"}, {"iso885911", "iso885911"},   {"iso885913", "iso885913"},
    {"iso885914", "iso885914"}, {"iso885915", "iso885915"},   {"koi8r", "koi8r"},
    {"koi8u", "koi8u"},         {"microsoftcp1251", "cp1251"}, {"tis620", "tis620"},
    {"tis6202533", "tis620"},
};

}  // namespace

std::optional<DictionaryEncoding> DictionaryEncoding::named(std::string_view name) {
  std::string key;
  // Example: "TIS620-2533" becomes "tis6202533", which the table sends to the "tis620" table.
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c))) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  DictionaryEncoding encoding;
  if (key == "utf8") return encoding;
  for (const auto& [hunspell, table] : kHunspellSets) {
    if (key != hunspell) continue;
    encoding.set_ = Charset::named(table);
    return encoding;
  }
  return std::nullopt;
}

bool DictionaryEncoding::encode(std::string_view utf8, std::string& out) const {
  out.clear();
  if (!set_) {
    out = utf8;
    return true;
  }
  for (char32_t c : fromUtf8(utf8)) {
    const int byte = set_->byteOf(c);
    // Stops at the first character without a byte, so out then holds only the bytes before it.
    if (byte < 0) return false;
    out += static_cast<char>(byte);
  }
  return true;
}

std::string DictionaryEncoding::decode(std::string_view bytes) const {
  if (!set_) return toUtf8(fromUtf8(bytes));
  Text text;
  for (char b : bytes) {
    const char32_t c = set_->character(static_cast<unsigned char>(b));
    // A character of 0 counts as undefined too.
    text += c ? c : char32_t{0xFFFD};
  }
  return toUtf8(text);
}

}  // namespace wordsets
