// The character set of a dictionary's words, as its .aff file names it in
// its SET line: UTF-8, or one of the 8-bit sets Hunspell knows (ISO8859-1 to
// -15, KOI8-R, KOI8-U, microsoft-cp1251, TIS620-2533; text/charsets.h). Words are handed to
// the dictionary in its own set, and its suggestions come back in it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/charsets.h"

namespace wordsets {

class DictionaryEncoding {
 public:
  // The set a SET line names (compared as Hunspell compares them: in any
  // case, letters and digits only, so "ISO-8859-1" is ISO8859-1); nothing
  // for a set that is not known here.
  static std::optional<DictionaryEncoding> named(std::string_view name);

  bool utf8() const { return set_ == nullptr; }
  // UTF-8 text in this set; false when a character has no byte in it.
  bool encode(std::string_view utf8, std::string& out) const;
  // Text in this set as UTF-8 (bytes the set leaves undefined as U+FFFD).
  std::string decode(std::string_view bytes) const;

 private:
  const Charset* set_ = nullptr;  // none for UTF-8
};

}  // namespace wordsets
