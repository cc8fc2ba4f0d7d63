// The 8-bit character sets that locales, old word files and dictionaries
// name: ASCII below byte 80, a table of the set's own characters above it
// (ISO-8859-1 to -16, KOI8-R, KOI8-U, Windows-1251 and -1252, TIS-620).
// Tables in the source, not the C library's converters: the program is
// linked statically, and those load modules at run time.
#pragma once

#include <string_view>

namespace wordsets {

class Charset {
 public:
  constexpr Charset() = default;
  explicit constexpr Charset(const char32_t* upper) : upper_(upper) {}

  // The set a name names, compared in any case on letters and digits alone
  // ("ISO-8859-1", "iso8859-1" and "ISO_8859-1" are one set; "latin1" and
  // "windows-1252" are known too); null for a set not known here.
  static const Charset* named(std::string_view name);

  // The character of a byte; 0 where the set has none.
  char32_t character(unsigned char byte) const {
    return byte < 0x80 ? char32_t{byte} : upper_[byte - 0x80];
  }
  // The byte of a character; -1 where the set has none.
  int byteOf(char32_t c) const;


 private:
  const char32_t* upper_ = nullptr;  // the characters of bytes 80-FF, 0 where none
};

}  // namespace wordsets
