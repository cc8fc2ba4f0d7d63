// Number conversions and the rounding rule every layout computation follows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace wordsets {

// Decimal digits with a leading blank when n >= 0, "-" when negative; no trailing blank.
std::string numberText(long long n);
// The same, appended: the status row shows two numbers after every key.
void appendNumberText(std::string& out, long long n);
// The decimal digits alone ("-" when negative), appended.
void appendDecimal(std::string& out, long long n);

// The number at the start of the text after leading blanks (sign, digits,
// decimal point, fraction); 0 when the text does not start with one.
double textNumber(std::string_view text);

// Nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4).
long long roundHalfEven(double value);

// Only a-z and A-Z change case; every other byte stays.
std::string upperCase(std::string text);

// The text without trailing blanks (code 32 only), or without leading ones.
std::string trimRight(std::string_view text);
std::string trimLeft(std::string_view text);
Text trimRight(TextView text);
Text trimLeft(TextView text);
// The words of a text separated by blanks (any white space).
std::vector<std::string> blankSeparatedWords(std::string_view text);
// Overload tie-breakers for the text types themselves.
inline std::string trimRight(const std::string& text) { return trimRight(std::string_view(text)); }
inline std::string trimLeft(const std::string& text) { return trimLeft(std::string_view(text)); }
inline Text trimRight(const Text& text) { return trimRight(TextView(text)); }
inline Text trimLeft(const Text& text) { return trimLeft(TextView(text)); }

}  // namespace wordsets
