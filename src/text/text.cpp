/*
 * Converts between byte strings and Text, a string of Unicode characters, in four encodings:
 * UTF-8, code page 437, Latin-1 and Windows-1252. Decoding goes through libutf8proc for UTF-8, and
 * through the Charset tables or cp437Glyph for the 8-bit sets; encoding goes back through toUtf8,
 * cp437Code or Charset::byteOf. The cell functions put a character through cellCharacter and then
 * drawnCharacter before it is drawn, and characterInWords names invisible or unusual characters
 * for messages.
 */
#include "text/text.h"

#include <utf8proc.h>

#include <array>
#include <cstdio>

#include "text/charsets.h"
#include "text/cp437.h"

namespace wordsets {

// Each byte becomes the character of the same number, so bytes 80-FF become U+0080-U+00FF.
Text ascii(std::string_view text) { return Text(text.begin(), text.end()); }

namespace {

// The character at bytes[i] and its length; 0 length when invalid.
std::pair<char32_t, size_t> nextUtf8(std::string_view bytes, size_t i) {
  utf8proc_int32_t c = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + i),
                                  static_cast<utf8proc_ssize_t>(bytes.size() - i), &c);
  // A length of 0 tells the caller that no valid sequence starts at this byte.
  if (n <= 0) return {U'\uFFFD', 0};
  return {static_cast<char32_t>(c), static_cast<size_t>(n)};
}

}  // namespace

Text fromUtf8(std::string_view bytes) {
  Text out(bytes.size(), U'\0');  // never more characters than bytes
  size_t n = 0;
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {  // most text: one byte, one character
      out[n++] = b;
      ++i;
      continue;
    }
    auto [c, length] = nextUtf8(bytes, i);
    out[n++] = c;
    // An invalid byte becomes one U+FFFD and the walk moves on by one byte, so each bad byte gives
    // its own U+FFFD.
    i += length == 0 ? 1 : length;
  }
  // Cuts the buffer back to the characters written; multi-byte sequences leave fewer characters
  // than bytes.
  out.resize(n);
  return out;
}

namespace {

// Windows-1252's characters for 80-9F; the five codes it leaves out stay
// what Latin-1 makes them.
constexpr std::array<char32_t, 32> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

}  // namespace

Text fromUtf8OrLatin1(std::string_view bytes) {
  Text out(bytes.size(), U'\0');  // never more characters than bytes
  // The ASCII start (most often the whole line) a character a byte in one pass.
  size_t i = 0;
  for (; i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80; ++i)
    out[i] = static_cast<unsigned char>(bytes[i]);
  size_t n = i;
  while (i < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    const auto [c, length] = b < 0x80 ? std::pair<char32_t, size_t>{b, 1} : nextUtf8(bytes, i);
    // A byte that starts no valid sequence is read as Windows-1252 for 80-9F and as Latin-1 above
    // that, so a line with one stray byte keeps its valid UTF-8 characters.
    out[n++] = length > 0 ? c : b < 0xA0 ? kWindows1252[b - 0x80] : b;
    i += length > 0 ? length : 1;
  }
  out.resize(n);
  return out;
}

std::string toUtf8(TextView text) {
  // The ASCII start (most often the whole text) a byte a character in one
  // pass.
  std::string out(text.size(), '\0');
  size_t ascii = 0;
  for (; ascii < text.size() && text[ascii] < 0x80; ++ascii) out[ascii] = static_cast<char>(text[ascii]);
  // The buffer, sized for every character, is cut back to the ASCII start before the rest is
  // appended, because appendUtf8 adds to the end.
  out.resize(ascii);
  for (char32_t c : text.substr(ascii)) appendUtf8(out, c);
  return out;
}

char32_t singleCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto [c, n] = nextUtf8(utf8, 0);
  // A string holding more than one character, or an invalid sequence, gives 0 just as an empty one
  // does.
  return n == utf8.size() ? c : 0;
}

size_t utf8SequenceLength(std::string_view bytes, size_t i) { return nextUtf8(bytes, i).second; }

bool isValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = utf8SequenceLength(bytes, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t textLength(std::string_view utf8) {
  size_t n = 0;
  // Counts each byte that is not a UTF-8 continuation byte (10xxxxxx), so an "é" stored in two
  // bytes counts once.
  for (char b : utf8) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
  return n;
}

std::string cutText(std::string_view utf8, size_t characters) {
  size_t i = 0;
  for (size_t n = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    // Stops at the first byte of the character whose 0-based index is `characters`, so the cut
    // keeps that many characters and never splits one; a shorter text is kept whole.
    if (n++ == characters) break;
  }
  return std::string(utf8.substr(0, i));
}

std::string padText(std::string_view utf8, size_t characters) {
  std::string out = cutText(utf8, characters);
  // cutText leaves at most `characters` characters, so the subtraction cannot go below zero: "ab"
  // padded to 4 gives "ab  ".
  out.append(characters - textLength(out), ' ');
  return out;
}

std::string repeatText(std::string_view utf8, size_t times) {
  std::string out;
  out.reserve(utf8.size() * times);
  while (times-- > 0) out += utf8;
  return out;
}

Text fromCp437(std::string_view bytes) {
  Text out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    const unsigned char u = static_cast<unsigned char>(b);
    // Bytes below 80 stay as they are, control codes included; drawnCharacter gives those codes
    // their glyphs when they are drawn.
    out.push_back(u < 0x80 ? u : cp437Glyph(u));
  }
  return out;
}

namespace {

// The table of an 8-bit encoding other than code page 437.
const Charset& eightBitSet(Encoding encoding) {
  static const Charset& latin1 = *Charset::named("iso88591");
  static const Charset& cp1252 = *Charset::named("cp1252");
  // Every encoding other than Latin1 gets Windows-1252's table; the callers here pass only the two
  // 8-bit encodings.
  return encoding == Encoding::Latin1 ? latin1 : cp1252;
}

// A byte a character: bytes 80-9F that Windows-1252 leaves out read as
// Latin-1 reads them (control codes, which no file with them opens for).
Text fromEightBit(std::string_view bytes, const Charset& set) {
  Text out;
  out.reserve(bytes.size());
  for (char b : bytes) {
    const unsigned char u = static_cast<unsigned char>(b);
    const char32_t c = set.character(u);
    // A byte whose table entry is 0 reads as the character of its own number, and byte 0 stays 0.
    out.push_back(c != 0 || u == 0 ? c : char32_t{u});
  }
  return out;
}

}  // namespace

const char* encodingName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return "UTF-8";
    case Encoding::Cp437: return "code page 437";
    case Encoding::Latin1: return "Latin-1";
    case Encoding::Cp1252: return "Windows-1252";
  }
  return "UTF-8";
}

bool canEncode(char32_t c, Encoding encoding) {
  switch (encoding) {
    // Surrogates U+D800-U+DFFF and values past U+10FFFF have no UTF-8 form.
    case Encoding::Utf8: return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
    case Encoding::Cp437: return c < 0x80 || cp437Code(c) > 0;
    case Encoding::Latin1:
    case Encoding::Cp1252: return eightBitSet(encoding).byteOf(c) >= 0;
  }
  return false;
}

bool encode(TextView text, Encoding encoding, std::string& out) {
  if (encoding == Encoding::Utf8) {
    out += toUtf8(text);
    return true;
  }
  for (char32_t c : text) {
    // ASCII is taken as itself in every 8-bit set; only characters from 80 up are looked up.
    const int code = c < 0x80                       ? static_cast<int>(c)
                     : encoding == Encoding::Cp437 ? cp437Code(c)
                                                   : eightBitSet(encoding).byteOf(c);
    // A missing character (-1) ends the encoding with false, and a code of 0 is accepted only for
    // NUL. The bytes of the characters before the missing one stay appended to out.
    if (code <= 0 && c != 0) return false;
    out.push_back(static_cast<char>(code));
  }
  return true;
}

Text decode(std::string_view bytes, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8: return fromUtf8(bytes);
    case Encoding::Cp437: return fromCp437(bytes);
    case Encoding::Latin1:
    case Encoding::Cp1252: return fromEightBit(bytes, eightBitSet(encoding));
  }
  return fromUtf8(bytes);
}

bool takesOneCell(char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c < 0x7F) return true;
  if (c > 0x10FFFF) return false;
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  // Format characters, non-spacing and enclosing marks, unassigned code points, surrogates and
  // line or paragraph separators take no cell of their own, whatever width utf8proc gives them.
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_MN ||
      category == UTF8PROC_CATEGORY_ME || category == UTF8PROC_CATEGORY_CN || category == UTF8PROC_CATEGORY_CS ||
      category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP)
    return false;
  // Wide characters (width 2) and zero-width ones both fail this test.
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)) == 1;
}

char32_t cellCharacter(char32_t c) {
  // Tab and NUL show as a blank. Other control codes pass through for drawnCharacter to turn into
  // glyphs, and anything not one cell wide becomes '?'.
  if (c == U'\t' || c == 0) return U' ';
  if (c < 0x20 || c == 0x7F) return c;
  return c < 0x7F || takesOneCell(c) ? c : U'?';
}

char32_t drawnCharacter(char32_t c) { return c < 0x20 || c == 0x7F ? cp437Glyph(static_cast<unsigned char>(c)) : c; }

std::string drawnText(std::string_view utf8) {
  std::string out;
  // The U+FFFD that invalid UTF-8 decodes to is shown as '?', and line ends are kept as they are.
  for (char32_t c : fromUtf8(utf8)) appendUtf8(out, c == U'\n' ? c : drawnCharacter(cellCharacter(c == 0xFFFD ? U'?' : c)));
  return out;
}

namespace {

struct NamedCharacter {
  char32_t first, last;
  const char* name;
};

// The characters people meet in word lists copied from web pages and word
// processors, which take no cell of their own; a name says what to look for.
constexpr NamedCharacter kNamedCharacters[] = {
    {0x00AD, 0x00AD, "a soft hyphen"},
    {0x034F, 0x034F, "a combining grapheme joiner"},
    {0x061C, 0x061C, "a direction mark"},
    {0x180E, 0x180E, "a vowel separator"},
    {0x200B, 0x200B, "a zero-width space"},
    {0x200C, 0x200C, "a zero-width non-joiner"},
    {0x200D, 0x200D, "a zero-width joiner"},
    {0x200E, 0x200F, "a direction mark"},
    {0x2028, 0x2028, "a line separator"},
    {0x2029, 0x2029, "a paragraph separator"},
    {0x202A, 0x202E, "a direction control"},
    {0x2060, 0x2060, "a word joiner"},
    {0x2066, 0x2069, "a direction control"},
    {0xFDD0, 0xFDEF, "a non-character"},
    {0xFE00, 0xFE0F, "a variation selector"},
    {0xFEFF, 0xFEFF, "a byte-order mark"},
    {0xE0100, 0xE01EF, "a variation selector"},
};

// The blocks of combining marks that put accents on letters.
bool isCombiningAccent(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

const char* characterKind(char32_t c) {
  // The named table is searched first, so that a soft hyphen, for example, is named as such and
  // not as a format character.
  for (const NamedCharacter& n : kNamedCharacters)
    if (c >= n.first && c <= n.last) return n.name;
  // The mask ignores the plane, so this catches U+FFFE and U+FFFF of every plane, U+1FFFF among
  // them.
  if ((c & 0xFFFE) == 0xFFFE) return "a non-character";
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return "a control code";
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "a broken character";
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return isCombiningAccent(c) ? "a combining accent" : "a combining mark";
    case UTF8PROC_CATEGORY_CF: return "an invisible format character";
    case UTF8PROC_CATEGORY_CN: return "an unassigned character";
    default: break;
  }
  // Reached by any character the steps above do not name; utf8proc_charwidth then tells a wide
  // character apart from one of no width.
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)) > 1 ? "a character wider than a cell"
                                                                    : "a character of no width";
}

}  // namespace

std::string characterInWords(char32_t c) {
  char code[16];
  // %04X pads to at least four hex digits: U+200B gives "a zero-width space (U+200B)", and the 16
  // bytes leave room for up to eight digits.
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(c));
  return characterKind(c) + std::string(code);
}

char32_t upperCaseOf(char32_t c) {
  return c > 0x10FFFF ? c : static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}
char32_t lowerCaseOf(char32_t c) {
  return c > 0x10FFFF ? c : static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

}  // namespace wordsets
