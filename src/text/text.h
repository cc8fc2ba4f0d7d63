// Text as the program holds it: one character per screen cell, whatever the
// encoding of the file it came from. Encodings exist only at the edges: files
// (UTF-8, code page 437 byte for byte for old DOS files, Latin-1 or
// Windows-1252 when the user says so) and the terminal.
#pragma once

#include <string>
#include <string_view>

namespace wordsets {

using Text = std::u32string;
using TextView = std::u32string_view;

// A file's encoding. Latin-1 and Windows-1252 are read only when the user
// says so (their bytes cannot be told from code page 437's): Latin-1's bytes
// 80-9F are control codes, which no word holds, Windows-1252's the curly
// quotes, dashes and euro sign of word processors.
enum class Encoding { Utf8, Cp437, Latin1, Cp1252 };

// Its name in messages: "UTF-8", "code page 437", "Latin-1", "Windows-1252".
const char* encodingName(Encoding encoding);

// How a file is written back: its encoding, and whether it began with a
// UTF-8 byte-order mark (kept on saving, never shown; only a UTF-8 file has one).
struct FileEncoding {
  Encoding encoding = Encoding::Utf8;
  bool byteOrderMark = false;
  bool plainAscii = false;  // read with no byte above 127: either encoding would keep it
  bool operator==(const FileEncoding&) const = default;
};

// Plain ASCII text as Text (for literals and numbers).
Text ascii(std::string_view text);

// UTF-8 in and out. An invalid sequence becomes U+FFFD.
Text fromUtf8(std::string_view bytes);
// UTF-8 in which each byte that is no part of a valid sequence is read as
// Latin-1 (a UTF-8 list with one Latin-1 letter typed into it); 80-9F, which
// in Latin-1 are control codes nobody types, as Windows-1252's characters
// (curly quotes, dashes, the euro sign), as every browser reads them.
Text fromUtf8OrLatin1(std::string_view bytes);
std::string toUtf8(TextView text);
bool isValidUtf8(std::string_view bytes);  // what the key decoder's fuzzer holds its pastes to
// The length of the valid UTF-8 sequence that starts at bytes[i]; 0 when none does.
size_t utf8SequenceLength(std::string_view bytes, size_t i);
// The character when the bytes are exactly one in UTF-8; 0 otherwise.
char32_t singleCharacter(std::string_view utf8);

// UTF-8 texts measured and cut in characters, not bytes.
size_t textLength(std::string_view utf8);
std::string cutText(std::string_view utf8, size_t characters);
std::string padText(std::string_view utf8, size_t characters);  // cut, or filled with blanks
std::string repeatText(std::string_view utf8, size_t times);

// Code page 437 byte for byte: every byte is one character.
Text fromCp437(std::string_view bytes);

// The text in the encoding; false when a character cannot be written in it.
bool encode(TextView text, Encoding encoding, std::string& out);
Text decode(std::string_view bytes, Encoding encoding);

// Whether a character can be written in the encoding.
bool canEncode(char32_t c, Encoding encoding);

// A character that takes exactly one cell (not wide, not combining, not of
// zero width, not a control code); the only kind a cell holds.
bool takesOneCell(char32_t c);

// What a screen cell holds for a printed character: a cell holds one
// character that takes one cell, so NUL and a tab become a blank, and the C1
// controls U+0080-U+009F (which a terminal would obey) and every character
// that is not one cell wide (wide, combining, invisible, a direction mark)
// become '?'. Codes 1-31 and 127 stay themselves: a cell draws them as their
// code page 437 glyphs (drawnCharacter), and a row read back gives the code
// that was printed, so a control code in a word file survives an edit of
// its line.
char32_t cellCharacter(char32_t c);
// What a cell holding c draws: its code page 437 glyph for 1-31 and 127, a
// blank for 0, else c itself.
char32_t drawnCharacter(char32_t c);
// UTF-8 text as cells would draw it (cellCharacter, then drawnCharacter),
// for text shown outside the screen: a message on standard error, the note
// after the program ends. A byte that is no UTF-8 becomes '?'.
std::string drawnText(std::string_view utf8);

// For a message: what a character that does not take one cell is, in words
// and with its code ("a soft hyphen (U+00AD)", "a combining accent (U+0301)").
std::string characterInWords(char32_t c);

// Texts by 1-based screen columns, as the editor counts them: what stands
// before column c, what stands from column c on (empty past the end), and n
// blanks.
inline Text textBefore(const Text& text, int column) {
  return text.substr(0, static_cast<size_t>(column > 1 ? column - 1 : 0));
}
inline Text textFrom(const Text& text, int column) {
  const size_t start = static_cast<size_t>(column > 1 ? column - 1 : 0);
  return start < text.size() ? text.substr(start) : Text();
}
// The character in column c, or 0 beyond the text.
inline char32_t charAt(const Text& text, int column) {
  return column >= 1 && static_cast<size_t>(column) <= text.size() ? text[static_cast<size_t>(column) - 1] : 0;
}
inline Text blanks(int n) { return Text(static_cast<size_t>(n > 0 ? n : 0), U' '); }

// Upper and lower case of one character (accented letters too).
char32_t upperCaseOf(char32_t c);
char32_t lowerCaseOf(char32_t c);

}  // namespace wordsets
