/*
 * Finds an 8-bit character set by name and maps between its bytes and Unicode characters. A name
 * is cut down to lower-case letters and digits, swapped for its alias's target when it has one,
 * and searched in a table built once from the compiled-in sets. The Charset returned points at
 * that set's 128 characters for bytes 80-FF, and byteOf searches them for a character's byte.
 */
#include "text/charsets.h"

#include <array>
#include <cctype>
#include <iterator>
#include <string>

namespace wordsets {

namespace {

struct EightBitSet {
  const char* name;     // as names are compared: lower case, letters and digits
  char32_t upper[128];  // bytes 80-FF; 0 where the set has no character
};

constexpr EightBitSet kSets[] = {
#include "text/charsets_table.inc"
};

// Other names of the same sets: the ones locales and dictionaries use.
struct Alias {
  const char* name;
  const char* set;
};
constexpr Alias kAliases[] = {
    {"latin1", "iso88591"},          {"l1", "iso88591"},         {"latin9", "iso885915"},
    {"windows1252", "cp1252"},       {"windows1251", "cp1251"},  {"microsoftcp1251", "cp1251"},
    {"tis6202533", "tis620"},
};

// "ISO_8859-1" and "iso-8859-1" both become "iso88591".
std::string comparable(std::string_view name) {
  std::string out;
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

const Charset* charsetTable(std::string_view key) {
  // The table is built on the first call and kept for the program's life, so the pointers handed
  // out stay valid.
  static const auto sets = [] {
    struct Named {
      std::string_view name;
      Charset set;
    };
    std::array<Named, std::size(kSets)> all{};
    for (size_t i = 0; i < std::size(kSets); ++i) all[i] = {kSets[i].name, Charset{kSets[i].upper}};
    return all;
  }();
  for (const auto& s : sets)
    if (s.name == key) return &s.set;
  return nullptr;
}

}  // namespace

const Charset* Charset::named(std::string_view name) {
  std::string key = comparable(name);
  for (const Alias& alias : kAliases)
    if (key == alias.name) key = alias.set;
  // A name with no letters or digits, such as "--", gives an empty key and no set.
  return key.empty() ? nullptr : charsetTable(key);
}

int Charset::byteOf(char32_t c) const {
  if (c < 0x80) return static_cast<int>(c);
  for (int i = 0; i < 128; ++i)
    if (upper_[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace wordsets
