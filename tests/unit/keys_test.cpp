// Key scripts, escape-sequence decoding and the code page 437 table.
#include "console/keys.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <stdexcept>

#include "text/cp437.h"

namespace wordsets {
namespace {

TEST(Keys, ScriptNames) {
  auto keys = parseKeyScript("a{Down}{Enter}{F7}{Shift-F1}{Ctrl-S}{Esc}{{}{Bksp}");
  std::vector<std::string> expected = {
      "a", std::string("\0P", 2), "\r", std::string("\0A", 2), std::string("\0T", 2), "\x13", "\x1b", "{", "\b"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(key::F(1), std::string("\0;", 2));
  EXPECT_EQ(key::F(10), std::string("\0D", 2));
  EXPECT_THROW(parseKeyScript("{Nope}"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("{Down"), std::invalid_argument);
  EXPECT_EQ(keyName(key::PgDn), "{PgDn}");
}

TEST(Keys, EscapeSequencesTheKeyDatabaseMissed) {
  struct Case {
    const char* bytes;
    EscapeDecode::Kind kind;
    std::string keyText;
    size_t length;
  } cases[] = {
      {"[1;2P", EscapeDecode::Key, key::ShiftF(1), 5},
      {"[15;2~", EscapeDecode::Key, key::ShiftF(5), 6},
      {"[21;2~", EscapeDecode::Key, key::ShiftF(10), 6},
      {"[21~", EscapeDecode::Key, key::F(10), 4},
      {"OP", EscapeDecode::Key, key::F(1), 2},
      {"[A", EscapeDecode::Key, key::Up, 2},
      {"[6~", EscapeDecode::Key, key::PgDn, 3},
      {"[1;5A", EscapeDecode::Unknown, "", 5},  // Ctrl-Up: no PC key used
      {"[1;2", EscapeDecode::Partial, "", 0},
      {"", EscapeDecode::Partial, "", 0},
      {"x", EscapeDecode::Unknown, "", 0},
  };
  for (const Case& c : cases) {
    EscapeDecode d = decodeEscapeSequence(c.bytes);
    EXPECT_EQ(d.kind, c.kind) << c.bytes;
    EXPECT_EQ(d.keyText, c.keyText) << c.bytes;
    EXPECT_EQ(d.length, c.length) << c.bytes;
  }
}

// Bytes from the terminal to keys, as the terminal backend calls the
// decoder: `final` once the Esc delay has passed with nothing more.
TEST(Keys, DecoderCases) {
  const KeyDecoder decoder({{"\x1bOA", key::Up}, {"\x1bOP", key::F(1)}, {"\x1b[3~", key::Del}}, "UTF-8");
  // Sequences of eight bytes and more (compared past a word), and one that begins another.
  const KeyDecoder longKeys(
      {{"\x1c" "ABCDEFG", key::F(2)}, {"\x1d" "ABCDEFGHI", key::F(3)}, {"\x1e" "A", key::F(4)}, {"\x1e" "AB", key::F(5)}},
      "UTF-8");
  const KeyDecoder latin1({}, "ISO-8859-1");
  const KeyDecoder eucJp({}, "EUC-JP");
  const KeyDecoder unknownSet({}, "NO-SUCH-SET");
  using R = KeyDecoder::Result;
  struct Case {
    const char* name;
    const KeyDecoder& d;
    std::string bytes;
    bool final;
    R::Kind kind;
    std::string keyText;
    size_t consumed;
  } cases[] = {
      {"a terminfo key", decoder, "\x1bOAx", false, R::Key, key::Up, 3},
      {"its prefix waits", decoder, "\x1bO", false, R::Partial, "", 0},
      {"its prefix, final: Esc alone", decoder, "\x1bO", true, R::Key, key::Esc, 1},
      {"an eight-byte key", longKeys, "\x1c" "ABCDEFGz", false, R::Key, key::F(2), 8},
      {"seven of its bytes wait", longKeys, "\x1c" "ABCDEF", false, R::Partial, "", 0},
      {"seven of them and another byte", longKeys, "\x1c" "ABCDEFx", false, R::Key, "\x1c", 1},
      {"a ten-byte key", longKeys, "\x1d" "ABCDEFGHIz", false, R::Key, key::F(3), 10},
      {"nine of its bytes wait", longKeys, "\x1d" "ABCDEFGH", false, R::Partial, "", 0},
      {"a key that begins a longer one: the longer", longKeys, "\x1e" "AB", false, R::Key, key::F(5), 3},
      {"the shorter alone", longKeys, "\x1e" "A", false, R::Key, key::F(4), 2},
      {"a lone Esc waits", decoder, "\x1b", false, R::Partial, "", 0},
      {"a lone Esc, final", decoder, "\x1b", true, R::Key, key::Esc, 1},
      {"an ECMA-48 form not in terminfo", decoder, "\x1b[B", false, R::Key, key::Down, 3},
      {"Shift-F1 without a terminfo entry", decoder, "\x1b[1;2P", false, R::Key, key::ShiftF(1), 6},
      {"an unknown CSI is swallowed", decoder, "\x1b[1;5Ax", false, R::Nothing, "", 6},
      {"an unfinished CSI, final", decoder, "\x1b[12", true, R::Nothing, "", 4},
      {"Esc then a letter", decoder, "\x1bx", false, R::Key, key::Esc, 1},
      {"Del and Backspace", decoder, "\x7f", false, R::Key, key::Backspace, 1},
      {"Ctrl-H is Backspace too", decoder, "\b", false, R::Key, key::Backspace, 1},
      {"NUL is no key", decoder, std::string(1, '\0'), false, R::Nothing, "", 1},
      {"UTF-8 e-acute: its UTF-8 text", decoder, "\xc3\xa9", false, R::Key, "\xc3\xa9", 2},
      {"UTF-8 cut short waits", decoder, "\xc3", false, R::Partial, "", 0},
      {"UTF-8 cut short, final: refused", decoder, "\xe2\x82", true, R::Refused, "", 2},
      {"a stray continuation byte is refused", decoder, "\xa9" "a", false, R::Refused, "", 1},
      {"a broken sequence: its first byte refused", decoder, "\xc3" "a", false, R::Refused, "", 1},
      {"a Latin-1 e-acute before a letter", decoder, "\xe9t", false, R::Refused, "", 1},
      {"a start no byte can complete waits for none", decoder, "\xe0\x80", false, R::Refused, "", 1},
      {"an overlong form", decoder, "\xc0\xaf", false, R::Refused, "", 1},
      {"a wide character is a key too (typing refuses it)", decoder, "\xe4\xb8\x80", false, R::Key, "\xe4\xb8\x80", 3},
      {"a C1 control is no key", decoder, "\xc2\x85", false, R::Nothing, "", 2},
      {"a Latin-1 locale: a byte is its character", latin1, "\xe9", false, R::Key, "\xc3\xa9", 1},
      {"a Latin-1 locale: UTF-8 is two characters", latin1, "\xc3\xa9", false, R::Key, "\xc3\x83", 1},
      {"a Latin-1 C1 control is no key", latin1, "\x85", false, R::Nothing, "", 1},
      {"EUC-JP: two bytes, one character", eucJp, "\xa4\xa2", false, R::Key, "\xe3\x81\x82", 2},
      {"EUC-JP cut short waits", eucJp, "\xa4", false, R::Partial, "", 0},
      {"EUC-JP cut short, final: refused", eucJp, "\xa4", true, R::Refused, "", 1},
      {"EUC-JP: a byte that starts no character", eucJp, "\xff" "a", false, R::Refused, "", 1},
      {"a set the C library lacks reads UTF-8", unknownSet, "\xc3\xa9", false, R::Key, "\xc3\xa9", 2},
      {"a plain character", decoder, "q", false, R::Key, "q", 1},
  };
  for (const Case& c : cases) {
    const R r = c.d.decode(c.bytes, c.final);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.keyText, c.keyText) << c.name;
    EXPECT_EQ(r.consumed, c.consumed) << c.name;
  }
}

// The set a terminal types in, from the locale's name.
TEST(Keys, TypedCharsetFromTheLocaleName) {
  const struct {
    const char* locale;
    const char* charset;
  } cases[] = {
      {"", "UTF-8"},  // no locale is the C locale
      {"C", "UTF-8"},
      {"POSIX", "UTF-8"},
      {"C.UTF-8", "UTF-8"},
      {"en_US.utf8", "UTF-8"},
      {"de_DE.ISO-8859-1", "ISO-8859-1"},
      {"de_DE.ISO-8859-15@euro", "ISO-8859-15"},
      {"ru_RU.KOI8-R", "KOI8-R"},
      {"ja_JP.eucJP", "eucJP"},
      {"de_DE", "ISO-8859-1"},
      {"de_DE@euro", "ISO-8859-15"},
  };
  for (const auto& c : cases) EXPECT_EQ(typedCharset(c.locale), c.charset) << c.locale;
}

// The table agrees with the C library's CP437 converter wherever that maps
// to a glyph (0x20-0xFF except 0x7F, which it keeps as a control code).
TEST(Cp437, AgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;
    char in = static_cast<char>(code);
    char32_t out = 0;
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = 4;
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << code;
    EXPECT_EQ(cp437Glyph(static_cast<unsigned char>(code)), out) << code;
  }
  iconv_close(cd);
  EXPECT_EQ(cp437Glyph(27), U'\u2190') << "the end-of-text arrow";
  EXPECT_EQ(cp437Glyph(176), U'\u2591');
  EXPECT_EQ(cp437Code(U'\u00e9'), 130);
  EXPECT_EQ(cp437Code(U'a'), 'a');
  EXPECT_EQ(cp437Code(U'\u4e00'), -1);
}

}  // namespace
}  // namespace wordsets
