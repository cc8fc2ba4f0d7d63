/*
 * Splits a line of characters into the words a dictionary is asked about, and readies each word
 * for that question. kindOf sorts each character as letter, mark, digit, joiner or other, using
 * libutf8proc's Unicode categories above ASCII. wordsToCheck walks the line with it and keeps only
 * the runs that hold a letter and no digit; dictionaryForm turns a kept run into composed UTF-8.
 * printableText stands apart: it makes file text harmless to show on a terminal.
 */
#include "spell/words.h"

#include <utf8proc.h>

#include <cstdlib>

namespace wordsets {

namespace {

enum class Kind { Letter, Mark, Digit, Joiner, Other };

Kind kindOf(char32_t c) {
  if (c < 0x80) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return Kind::Letter;
    if (c >= '0' && c <= '9') return Kind::Digit;
    return c == '\'' || c == '-' ? Kind::Joiner : Kind::Other;
  }
  if (c == 0x2019 || c == 0x2010 || c == 0x2011) return Kind::Joiner;
  if (c > 0x10FFFF) return Kind::Other;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return Kind::Letter;
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return Kind::Mark;
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO: return Kind::Digit;
    default: return Kind::Other;
  }
}

bool inWord(Kind kind) { return kind == Kind::Letter || kind == Kind::Mark || kind == Kind::Digit; }

}  // namespace

std::vector<WordAt> wordsToCheck(TextView line) {
  std::vector<WordAt> words;
  size_t i = 0;
  while (i < line.size()) {
    // A joiner cannot start a word, so a leading apostrophe or hyphen is skipped like a blank.
    if (!inWord(kindOf(line[i]))) {
      ++i;
      continue;
    }
    const size_t start = i;
    bool letter = false;
    bool digit = false;
    while (i < line.size()) {
      const Kind kind = kindOf(line[i]);
      if (inWord(kind)) {
        letter = letter || kind == Kind::Letter;
        digit = digit || kind == Kind::Digit;
        ++i;
        continue;
      }
      // A joiner belongs to the word only between two of its characters.
      if (kind == Kind::Joiner && i + 1 < line.size() && inWord(kindOf(line[i + 1]))) {
        ++i;
        continue;
      }
      // Two joiners in a row end the word at the first one: "a--b" gives "a" and then "b".
      break;
    }
    // The column is 1-based. In "it's 3rd", "it's" is kept at column 1, while "3rd" holds a digit
    // and is dropped.
    if (letter && !digit) words.push_back({static_cast<int>(start) + 1, Text(line.substr(start, i - start))});
  }
  return words;
}

std::string dictionaryForm(TextView word) {
  Text text(word);
  bool plain = true;
  for (char32_t& c : text) {
    if (c == 0x2010 || c == 0x2011) c = '-';
    plain = plain && c < 0x80;
  }
  std::string utf8 = toUtf8(text);
  // ASCII text is already in composed form, so NFC runs only when a character at or above 0x80
  // remains.
  if (plain) return utf8;
  utf8proc_uint8_t* composed = utf8proc_NFC(reinterpret_cast<const utf8proc_uint8_t*>(utf8.c_str()));
  // When utf8proc cannot compose the text, the UTF-8 built above is returned as it is.
  if (!composed) return utf8;
  std::string result(reinterpret_cast<const char*>(composed));
  // utf8proc_NFC returns a buffer allocated with malloc, which the caller frees.
  std::free(composed);
  return result;
}

std::string printableText(std::string_view utf8) {
  // Bytes that are not valid UTF-8 come back from fromUtf8 as U+FFFD, not as '?'.
  Text text = fromUtf8(utf8);
  for (char32_t& c : text)
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) c = '?';
  return toUtf8(text);
}

}  // namespace wordsets
