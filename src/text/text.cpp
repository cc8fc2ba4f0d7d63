#include "text/text.h"

#include <utf8proc.h>

#include "text/cp437.h"

namespace wordsets {

Text ascii(std::string_view text) { return Text(text.begin(), text.end()); }

namespace {

// The character at bytes[i] and its length; 0 length when invalid.
std::pair<char32_t, size_t> nextUtf8(std::string_view bytes, size_t i) {
  utf8proc_int32_t c = 0;
  const auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(bytes.data() + i),
                                  static_cast<utf8proc_ssize_t>(bytes.size() - i), &c);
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
    i += length == 0 ? 1 : length;
  }
  out.resize(n);
  return out;
}

std::string toUtf8(TextView text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) appendUtf8(out, c);
  return out;
}

char32_t singleCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto [c, n] = nextUtf8(utf8, 0);
  return n == utf8.size() ? c : 0;
}

bool isValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = nextUtf8(bytes, i).second;
    if (n == 0) return false;
    i += n;
  }
  return true;
}

size_t textLength(std::string_view utf8) {
  size_t n = 0;
  for (char b : utf8) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
  return n;
}

std::string cutText(std::string_view utf8, size_t characters) {
  size_t i = 0;
  for (size_t n = 0; i < utf8.size(); ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    if (n++ == characters) break;
  }
  return std::string(utf8.substr(0, i));
}

std::string padText(std::string_view utf8, size_t characters) {
  std::string out = cutText(utf8, characters);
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
    out.push_back(u < 0x80 ? u : cp437Glyph(u));
  }
  return out;
}

bool canEncode(char32_t c, Encoding encoding) {
  if (encoding == Encoding::Utf8) return c < 0x110000 && (c < 0xD800 || c > 0xDFFF);
  return c < 0x80 || cp437Code(c) > 0;
}

bool encode(TextView text, Encoding encoding, std::string& out) {
  if (encoding == Encoding::Utf8) {
    out += toUtf8(text);
    return true;
  }
  for (char32_t c : text) {
    const int code = c < 0x80 ? static_cast<int>(c) : cp437Code(c);
    if (code <= 0 && c != 0) return false;
    out.push_back(static_cast<char>(code));
  }
  return true;
}

Text decode(std::string_view bytes, Encoding encoding) {
  return encoding == Encoding::Utf8 ? fromUtf8(bytes) : fromCp437(bytes);
}

bool takesOneCell(char32_t c) {
  if (c < 0x20 || c == 0x7F) return false;
  if (c < 0x7F) return true;
  if (c > 0x10FFFF) return false;
  const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_CF || category == UTF8PROC_CATEGORY_MN ||
      category == UTF8PROC_CATEGORY_ME || category == UTF8PROC_CATEGORY_CN || category == UTF8PROC_CATEGORY_CS ||
      category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP)
    return false;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(c)) == 1;
}

char32_t upperCaseOf(char32_t c) {
  return c > 0x10FFFF ? c : static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
}
char32_t lowerCaseOf(char32_t c) {
  return c > 0x10FFFF ? c : static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

}  // namespace wordsets
