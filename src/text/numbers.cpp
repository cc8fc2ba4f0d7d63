/*
 * Number text in and out, a half-even rounding rule, and ASCII-only upper-casing and blank
 * trimming for byte strings and character texts. numberText and appendNumberText add the leading
 * blank for non-negative numbers on top of appendDecimal.
 */
#include "text/numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace wordsets {

std::string numberText(long long n) {
  std::string text;
  appendNumberText(text, n);
  return text;
}

void appendNumberText(std::string& out, long long n) {
  // 5 gives " 5" and -5 gives "-5": the sign or the blank takes one place either way.
  if (n >= 0) out += ' ';
  appendDecimal(out, n);
}

void appendDecimal(std::string& out, long long n) {
  // 24 bytes hold any long long, whose longest form, minus sign included, is 20 characters, so
  // to_chars cannot run out of room.
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

double textNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  double sign = 1;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  bool digits = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    digits = true;
  }
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10) {
      value += (text[i] - '0') * scale;
      digits = true;
    }
  }
  // No exponent is read, so "1e5" gives 1. A sign with no digits after it ("-") gives 0, and ".5"
  // gives 0.5.
  return digits ? sign * value : 0;
}

long long roundHalfEven(double value) {
  value = value > 1e15 ? 1e15 : value < -1e15 ? -1e15 : value;  // beyond any count or column the program uses
  const double down = static_cast<double>(static_cast<long long>(value < 0 ? value - 1 : value));  // floor
  const double fraction = value - down;
  long long n = static_cast<long long>(down);
  // 2.5 gives down 2 and fraction 0.5; 2 is even, so the result is 2. -2.5 gives down -3 and
  // fraction 0.5; -3 is odd, so the result is -2. A negative whole number such as -2 gives down -3
  // and fraction 1, which the increment brings back to -2.
  if (fraction > 0.5 || (fraction == 0.5 && n % 2 != 0)) ++n;
  return n;
}

std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string trimRight(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string trimLeft(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return std::string(text.substr(start));
}

std::vector<std::string> blankSeparatedWords(std::string_view text) {
  // Unlike the trim functions, any white space separates words here, tabs and line ends included:
  // " a\tb " gives "a" and "b", and an all-blank text gives no words.
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::vector<std::string> words;
  for (auto at = std::find_if_not(text.begin(), text.end(), blank); at != text.end();
       at = std::find_if_not(at, text.end(), blank)) {
    const auto end = std::find_if(at, text.end(), blank);
    words.emplace_back(at, end);
    at = end;
  }
  return words;
}

Text trimRight(TextView text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == U' ') --end;
  return Text(text.substr(0, end));
}

Text trimLeft(TextView text) {
  size_t start = 0;
  while (start < text.size() && text[start] == U' ') ++start;
  return Text(text.substr(start));
}

}  // namespace wordsets
