// Key scripts, escape-sequence decoding and the code page 437 table.
#include "console/keys.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <stdexcept>

#include "text/cp437.h"

namespace wordsets {
namespace {

// Braced names give key texts. Down, F7 and Shift-F1 become two-byte texts starting with NUL,
// while Enter, Ctrl-S, Esc and Bksp become single control characters. "{{}" is a literal brace and
// a bare letter stands for itself.
TEST(Keys, ScriptNames) {
  auto keys = parseKeyScript("a{Down}{Enter}{F7}{Shift-F1}{Ctrl-S}{Esc}{{}{Bksp}");
  std::vector<std::string> expected = {
      "a", std::string("\0P", 2), "\r", std::string("\0A", 2), std::string("\0T", 2), "\x13", "\x1b", "{", "\b"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(key::F(1), std::string("\0;", 2));
  EXPECT_EQ(key::F(10), std::string("\0D", 2));
  // An unknown name and a name whose brace never closes both throw std::invalid_argument.
  EXPECT_THROW(parseKeyScript("{Nope}"), std::invalid_argument);
  EXPECT_THROW(parseKeyScript("{Down"), std::invalid_argument);
  // keyName turns a key text back into its braced script name.
  EXPECT_EQ(keyName(key::PgDn), "{PgDn}");
}

// The paste's key text is the contract the editor and the dialogs read.
TEST(Keys, PasteKeyTextsAndScripts) {
  // A paste's key text is NUL, byte 1, then the text unchanged. Its length is 2 plus the text's: 5
  // for "a\rb".
  EXPECT_EQ(key::pasted("a\rb"), std::string("\0\x01" "a\rb", 5));
  // Even an empty paste is a paste, while the empty key text in the loop below is not.
  EXPECT_TRUE(isPaste(key::pasted("")));
  EXPECT_EQ(pastedText(key::pasted(std::string("x\0y", 3))), std::string("x\0y", 3)) << "a NUL in it stays";
  for (const std::string& k : {key::Up, key::F(1), std::string("a"), key::Enter, std::string()})
    EXPECT_FALSE(isPaste(k)) << keyName(k);
  // keyCharacter gives 0 for a paste, so code that reads single typed characters never takes a
  // paste as one.
  EXPECT_EQ(keyCharacter(key::pasted("a")), 0u) << "no code that does not know pastes types one";

  // Between {Paste} and {/Paste} braces are not parsed, so "{Up}{{}" stays text. {/Paste} right
  // after {Paste} gives an empty paste.
  const auto keys = parseKeyScript("a{Paste}apple\rbanana {Up}{{}{/Paste}{Enter}{Paste}{/Paste}");
  const std::vector<std::string> expected = {"a", key::pasted("apple\rbanana {Up}{{}"), key::Enter, key::pasted("")};
  EXPECT_EQ(keys, expected) << "what stands between the marks is the text, braces and all";
  EXPECT_EQ(keyName(keys[1]), "{Paste}apple\rbanana {Up}{{}{/Paste}");
  // A paste's keyName parses back to the same single key.
  EXPECT_EQ(parseKeyScript(keyName(keys[1])), std::vector<std::string>{keys[1]}) << "the name reads back";
  // A {Paste} with no {/Paste} throws.
  EXPECT_THROW(parseKeyScript("{Paste}apple"), std::invalid_argument);
}

// decodeEscapeSequence takes the bytes after Esc. A Key result gives the key text and how many
// bytes it used; for example, "[15;2~" uses 6 bytes for Shift-F5. Unknown with a length lets a
// whole unused sequence such as "[1;5A" be skipped. Partial with length 0 means more bytes are
// needed, and "x" is Unknown with length 0 because no sequence began.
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
  // A decoder for a UTF-8 terminal whose key table holds three sequences for Up, F1 and Del.
  const KeyDecoder decoder({{"\x1bOA", key::Up}, {"\x1bOP", key::F(1)}, {"\x1b[3~", key::Del}}, "UTF-8");
  // Sequences of eight bytes and more (compared past a word), and one that begins another.
  const KeyDecoder longKeys(
      {{"\x1c" "ABCDEFG", key::F(2)}, {"\x1d" "ABCDEFGHI", key::F(3)}, {"\x1e" "A", key::F(4)}, {"\x1e" "AB", key::F(5)}},
      "UTF-8");
  const KeyDecoder latin1({}, "ISO-8859-1");
  const KeyDecoder koi8r({}, "KOI8-R");
  const KeyDecoder cp1252({}, "CP1252");
  const KeyDecoder eucJp({}, "EUC-JP");
  // A character set name the C library cannot open falls back to UTF-8, as its case below shows.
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
      {"KOI8-R by its table: shcha", koi8r, "\xdd", false, R::Key, "\xd1\x89", 1},
      {"CP1252: the euro sign", cp1252, "\x80", false, R::Key, "\xe2\x82\xac", 1},
      {"CP1252: a byte it leaves out is refused", cp1252, "\x81", false, R::Refused, "", 1},
      {"EUC-JP: two bytes, one character", eucJp, "\xa4\xa2", false, R::Key, "\xe3\x81\x82", 2},
      {"EUC-JP cut short waits", eucJp, "\xa4", false, R::Partial, "", 0},
      {"EUC-JP cut short, final: refused", eucJp, "\xa4", true, R::Refused, "", 1},
      {"EUC-JP: a byte that starts no character", eucJp, "\xff" "a", false, R::Refused, "", 1},
      {"a set the C library lacks reads UTF-8", unknownSet, "\xc3\xa9", false, R::Key, "\xc3\xa9", 2},
      {"a plain character", decoder, "q", false, R::Key, "q", 1},
  };
  for (const Case& c : cases) {
    // decode returns the kind, the key text and the bytes consumed. Partial consumes none, so the
    // caller keeps the bytes and waits. The longest table match wins: "\x1e" "AB" gives F5 and
    // consumes 3. A dead end such as "\x1c" "ABCDEFx" yields its first byte alone as a key. After
    // final, "\x1bO" gives Esc and consumes 1, leaving "O" to decode as typed.
    const R r = c.d.decode(c.bytes, c.final);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.keyText, c.keyText) << c.name;
    // For Refused and Nothing the count still moves past the bad bytes: one byte for an invalid
    // UTF-8 start, and the whole cut-short sequence once final.
    EXPECT_EQ(r.consumed, c.consumed) << c.name;
  }
}

// Pastes: the bytes between the terminal's markers are one key whatever they
// hold, converted from the typed character set as typing is.
TEST(Keys, PastesAreOneKey) {
  const PasteMarkers xterm{"\x1b[200~", "\x1b[201~"};
  const KeyDecoder utf8({{"\x1bOA", key::Up}}, "UTF-8", xterm);
  const KeyDecoder latin1({}, "ISO-8859-1", xterm);
  const KeyDecoder eucJp({}, "EUC-JP", xterm);
  const KeyDecoder noPaste({}, "UTF-8");
  // The fifth argument caps a paste's text in bytes, here at 8.
  const KeyDecoder small({}, "UTF-8", xterm, 8);  // a cap of eight bytes
  using R = KeyDecoder::Result;
  struct Case {
    const char* name;
    const KeyDecoder& d;
    std::string bytes;
    bool final;
    R::Kind kind;
    std::string keyText;
    size_t consumed;
    // inPaste is set while a Partial waits inside a paste. pasteCut is set when a paste ran past
    // the cap and its rest must be skipped with skipPasteRest.
    bool inPaste = false, pasteCut = false;
  } cases[] = {
      {"lines, in one read", utf8, "\x1b[200~apple\r\nbanana\x1b[201~x", false, R::Key, key::pasted("apple\r\nbanana"), 25},
      {"Esc bytes, a key's sequence, tabs and controls stay text", utf8,
       "\x1b[200~\x1bOA\x1b\t\x03\x7f\x1b[201~", false, R::Key, key::pasted("\x1bOA\x1b\t\x03\x7f"), 19},
      {"an empty paste", utf8, "\x1b[200~\x1b[201~", false, R::Key, key::pasted(""), 12},
      {"UTF-8 stays UTF-8", utf8, "\x1b[200~caf\xc3\xa9\x1b[201~", false, R::Key, key::pasted("caf\xc3\xa9"), 17},
      {"a byte that is no UTF-8 is U+FFFD", utf8, "\x1b[200~caf\xe9!\x1b[201~", false, R::Key,
       key::pasted("caf\xef\xbf\xbd!"), 17},
      {"Latin-1: each byte its character", latin1, "\x1b[200~caf\xe9\x1b[201~", false, R::Key,
       key::pasted("caf\xc3\xa9"), 16},
      {"EUC-JP: two bytes a character, a broken one U+FFFD", eucJp, "\x1b[200~\xa4\xa2\xff" "a\x1b[201~", false, R::Key,
       key::pasted("\xe3\x81\x82\xef\xbf\xbd" "a"), 16},
      {"EUC-JP cut short at the end marker", eucJp, "\x1b[200~a\xa4\x1b[201~", false, R::Key,
       key::pasted("a\xef\xbf\xbd"), 14},
      {"no end marker yet: wait", utf8, "\x1b[200~apple", false, R::Partial, "", 0, true},
      {"no end marker yet, the Esc delay passed: wait on", utf8, "\x1b[200~apple\x1b", true, R::Partial, "", 0, true},
      {"half an end marker: wait", utf8, "\x1b[200~apple\x1b[20", true, R::Partial, "", 0, true},
      {"half a start marker waits as a sequence does", utf8, "\x1b[20", false, R::Partial, "", 0},
      {"a stray end marker is no key", utf8, "\x1b[201~x", false, R::Nothing, "", 6},
      {"without bracketed paste the markers are unknown keys", noPaste, "\x1b[200~a", false, R::Nothing, "", 6},
      {"at the cap: a whole paste", small, "\x1b[200~12345678\x1b[201~", false, R::Key, key::pasted("12345678"), 20},
      {"past the cap: its first bytes, the rest skipped", small, "\x1b[200~123456789\x1b[201~", false, R::Key,
       key::pasted("12345678"), 14, false, true},
      {"past the cap with no end marker in sight", small, "\x1b[200~123456789ABCDEF", true, R::Key,
       key::pasted("12345678"), 14, false, true},
      {"past the cap, an end marker may still follow: wait", small, "\x1b[200~123456789ABC", false, R::Partial, "", 0,
       true},
  };
  // "At the cap" consumes 6 + 8 + 6 = 20 bytes. "Past the cap" consumes only the 6-byte marker and
  // 8 bytes of text, leaving "9" and the end marker for skipPasteRest.
  for (const Case& c : cases) {
    const R r = c.d.decode(c.bytes, c.final);
    EXPECT_EQ(r.kind, c.kind) << c.name;
    EXPECT_EQ(r.keyText, c.keyText) << c.name;
    EXPECT_EQ(r.consumed, c.consumed) << c.name;
    EXPECT_EQ(r.inPaste, c.inPaste) << c.name;
    EXPECT_EQ(r.pasteCut, c.pasteCut) << c.name;
    // keyCharacter must be 0 for every key text here, so no paste counts as a typed character.
    EXPECT_EQ(keyCharacter(r.keyText), 0u) << c.name << ": no paste is a typed character";
  }
}

// The keys a run of reads gives, as the terminal backend decodes them: after
// each read every key it can, waiting on a Partial for the next read. A
// paste cut at the cap skips its rest. Reads come without a pause (no Esc
// delay passes between them); after the last, the delay passes.
std::vector<std::string> keysFromReads(const KeyDecoder& decoder, const std::vector<std::string>& reads) {
  // input holds the bytes not yet decoded, carried from one read to the next.
  std::vector<std::string> keys;
  std::string input;
  // Set after a paste cut at the cap, and kept until the bytes up to its end marker have been
  // thrown away.
  bool skipping = false;
  for (size_t n = 0; n < reads.size(); ++n) {
    input += reads[n];
    // final is true only on the last read, standing for the Esc delay passing with no more bytes.
    const bool final = n + 1 == reads.size();
    while (!input.empty()) {
      if (skipping) {
        // skipPasteRest consumes the bytes of the paste's rest. If its end marker has not come
        // yet, skipping stays on and the loop waits for the next read.
        const KeyDecoder::PasteRest rest = decoder.skipPasteRest(input);
        input.erase(0, rest.consumed);
        skipping = !rest.ended;
        if (skipping) break;
        continue;
      }
      const KeyDecoder::Result r = decoder.decode(input, final);
      // A Partial leaves input as it is until the next read adds bytes. Nothing and Refused still
      // consume bytes but give no key.
      if (r.kind == KeyDecoder::Result::Partial) break;
      if (r.kind == KeyDecoder::Result::Key) keys.push_back(r.keyText);
      input.erase(0, r.consumed);
      skipping = r.pasteCut;
    }
  }
  return keys;
}

// However the terminal's bytes are cut into reads (inside a marker, between
// CR and LF, inside a UTF-8 character), the same keys come.
TEST(Keys, APasteSplitAcrossReads) {
  const KeyDecoder decoder({{"\x1bOA", key::Up}}, "UTF-8", {"\x1b[200~", "\x1b[201~"});
  const std::string bytes = "x\x1b[200~apple\r\n\x1bOAcaf\xc3\xa9\r\n\x1b[201~\x1bOAy";
  const std::vector<std::string> expected = {"x", key::pasted("apple\r\n\x1bOAcaf\xc3\xa9\r\n"), key::Up, "y"};
  ASSERT_EQ(keysFromReads(decoder, {bytes}), expected) << "in one read";
  // Tries every cut point, including cuts inside both markers, between CR and LF, and between the
  // two bytes of the e-acute.
  for (size_t cut = 1; cut < bytes.size(); ++cut)
    EXPECT_EQ(keysFromReads(decoder, {bytes.substr(0, cut), bytes.substr(cut)}), expected) << "cut after byte " << cut;
  std::vector<std::string> bytewise;
  for (char c : bytes) bytewise.emplace_back(1, c);
  EXPECT_EQ(keysFromReads(decoder, bytewise), expected) << "a byte a read";
}

// A paste whose end marker never comes, or that is longer than the cap,
// holds no more than the cap: a paste of its first bytes, and none of the
// rest is a key, however it is cut.
TEST(Keys, AnUnendedPasteStopsAtTheCap) {
  const KeyDecoder small({}, "UTF-8", {"\x1b[200~", "\x1b[201~"}, 8);
  // The 9 digits, CR and "{F7}" run past the cap of 8. None of the rest becomes a key, and "{F7}"
  // is just bytes here.
  const std::string longPaste = "\x1b[200~123456789\r{F7}\x1b[201~";
  // The "y" comes from the third read, after the end marker has closed the skipped rest.
  const std::vector<std::string> expected = {key::pasted("12345678"), "y"};
  for (size_t cut = 1; cut < longPaste.size(); ++cut)
    EXPECT_EQ(keysFromReads(small, {longPaste.substr(0, cut), longPaste.substr(cut), "y"}), expected) << cut;

  // At the real cap, with no end marker: the whole paste holds 1 MiB, and
  // nothing after it is a key until the end marker.
  const KeyDecoder decoder({}, "UTF-8", {"\x1b[200~", "\x1b[201~"});
  const std::string block(64 * 1024, 'a');
  std::vector<std::string> reads = {"\x1b[200~"};
  // Sends kMaxPasteBytes / 65536 + 2 blocks, which is 18 blocks or 1 MiB + 128 KiB, so the cap is
  // reached with bytes still arriving.
  for (size_t n = 0; n < kMaxPasteBytes / block.size() + 2; ++n) reads.push_back(block);
  // "no keys" falls inside the skipped rest, so only the "y" after the end marker becomes a key.
  reads.push_back("no keys\x1b[201~y");
  const std::vector<std::string> keys = keysFromReads(decoder, reads);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(pastedText(keys[0]), std::string(kMaxPasteBytes, 'a'));
  EXPECT_EQ(keys[1], "y");
  EXPECT_EQ(kMaxPasteBytes, 1u << 20);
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
  // C, POSIX and the empty name give UTF-8, and a suffix is returned as written ("eucJP", not
  // "EUC-JP"). A name with no suffix takes a set from its language, and "@euro" changes that set,
  // as the de_DE cases show.
  for (const auto& c : cases) EXPECT_EQ(typedCharset(c.locale), c.charset) << c.locale;
}

// The table agrees with the C library's CP437 converter wherever that maps
// to a glyph (0x20-0xFF except 0x7F, which it keeps as a control code).
TEST(Cp437, AgreesWithIconv) {
  // Converts CP437 to UTF-32LE one byte at a time, reading the four output bytes into a char32_t
  // for comparison with the table.
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;
    char in = static_cast<char>(code);
    char32_t out = 0;
    char* inp = &in;
    char* outp = reinterpret_cast<char*>(&out);
    size_t inLeft = 1, outLeft = 4;
    // iconv returns (size_t)-1 when it cannot convert a byte. Each byte in this range must
    // convert.
    ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << code;
    EXPECT_EQ(cp437Glyph(static_cast<unsigned char>(code)), out) << code;
  }
  iconv_close(cd);
  EXPECT_EQ(cp437Glyph(27), U'\u2190') << "the end-of-text arrow";
  EXPECT_EQ(cp437Glyph(176), U'\u2591');
  // cp437Code is the reverse lookup: the code for a character the page holds, and -1 for one it
  // does not.
  EXPECT_EQ(cp437Code(U'\u00e9'), 130);
  EXPECT_EQ(cp437Code(U'a'), 'a');
  EXPECT_EQ(cp437Code(U'\u4e00'), -1);
}

}  // namespace
}  // namespace wordsets
