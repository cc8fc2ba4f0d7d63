// Words as a reader takes them, in the lines of a word file: what a
// dictionary is asked about.
#pragma once

#include <string>
#include <vector>

#include "text/text.h"

namespace wordsets {

// A word and where it stands in its line: the 1-based column of its first
// character, counted in characters (a code page 437 file's bytes, a UTF-8
// file's characters, a combining accent one of them).
struct WordAt {
  int column = 0;
  Text text;
};

// The words of a line that are to be checked, in their order. A word is a
// run of letters and combining marks (Unicode's categories L and M, as
// libutf8proc gives them), with an apostrophe (' or U+2019) or a hyphen (-,
// U+2010, U+2011) inside it, between two such characters: "don't",
// "well-known", "rock'n'roll". Any other character ends it: blanks,
// punctuation, symbols, the glyphs of a code page 437 file's control codes.
// A run that holds a digit ("3rd", "H2O", "1-2-3") is no word to check, nor
// is one without a letter (a lone mark).
std::vector<WordAt> wordsToCheck(TextView line);

// A word as dictionaries are asked about it: UTF-8 in Unicode's composed
// form (NFC), so that an "e" followed by a combining acute accent is the "é"
// that dictionaries hold. The hyphens U+2010 and U+2011 become "-".
std::string dictionaryForm(TextView word);

// A text (UTF-8) for a message or a report line: control codes (C0, DEL and
// the C1 codes U+0080-U+009F) as '?', so that nothing from a file acts on
// the terminal the line is shown on.
std::string printableText(std::string_view utf8);

}  // namespace wordsets
