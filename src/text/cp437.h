// The PC character set (code page 437) that screen cells hold.
#pragma once

#include <string>

namespace wordsets {

// The Unicode glyph shown for a cell code.
char32_t cp437Glyph(unsigned char code);

// The cell code of a typed Unicode character, or -1 when the set has none.
int cp437Code(char32_t glyph);

// Appends a character in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace wordsets
