// Key texts as readKey reports them: one character for an ordinary key, or for
// an extended key two characters, NUL and the PC scan-code character.
#pragma once

#include "text/charsets.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wordsets {

// The first character of every extended key text.
inline const std::string NulKey(1, '\0');

inline std::string extendedKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

namespace key {
inline const std::string Up = extendedKey('H');
inline const std::string Down = extendedKey('P');
inline const std::string Left = extendedKey('K');
inline const std::string Right = extendedKey('M');
inline const std::string Home = extendedKey('G');
inline const std::string End = extendedKey('O');
inline const std::string PgUp = extendedKey('I');
inline const std::string PgDn = extendedKey('Q');
inline const std::string Ins = extendedKey('R');
inline const std::string Del = extendedKey('S');
inline std::string F(int n) { return extendedKey(n <= 10 ? 58 + n : 122 + n); }  // F1 ";" .. F10 "D", F11/F12 133/134
inline std::string ShiftF(int n) { return extendedKey(83 + n); }                 // 84..93
inline std::string CtrlF(int n) { return extendedKey(93 + n); }                  // 94..103
inline std::string AltF(int n) { return extendedKey(103 + n); }                  // 104..113
inline const std::string Enter = "\r";
inline const std::string Esc = "\x1b";
inline const std::string Backspace = "\b";
inline const std::string Tab = "\t";
inline std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1f)); }

// A paste (the terminal's bracketed paste): all of it one key text, an
// extended key with the unused scan code 1 followed by the pasted text in
// UTF-8 as it came, line ends, tabs and other controls included (whoever
// takes a paste decides what they mean). Its keyCharacter is 0, as for every
// extended key, so code that does not know pastes never types one.
inline std::string pasted(std::string_view utf8Text) { return std::string{'\0', '\x01'} + std::string(utf8Text); }
}  // namespace key

inline bool isPaste(const std::string& keyText) {
  return keyText.size() >= 2 && keyText[0] == '\0' && keyText[1] == '\x01';
}
// The pasted text (UTF-8) of a paste's key text.
inline std::string pastedText(const std::string& keyText) { return isPaste(keyText) ? keyText.substr(2) : std::string(); }

// Key scripts for tests and the fuzzer: plain characters (UTF-8) stand for themselves,
// "{Name}" for a named key ({Up}, {PgDn}, {F7}, {Shift-F1}, {Ctrl-S}, {Enter},
// {Esc}, {Bksp}, {Tab}, {Del}, {{} for a brace), and "{Paste}text{/Paste}"
// for one paste of the bytes between, taken as they stand ("{Paste}apple\rbanana
// {/Paste}" is one key: two lines with a CR between; a brace in it is a brace).
// Throws std::invalid_argument on an unknown name or an unclosed paste.
std::vector<std::string> parseKeyScript(std::string_view script);

// The name of a key text as a script writes it, for messages and seeds (a
// paste as "{Paste}text{/Paste}").
std::string keyName(const std::string& keyText);

// Decoding of an escape sequence that the terminal's key database did not know
// (ECMA-48 CSI and SS3 forms, xterm's modifier parameters). bytes starts after
// the ESC. Partial: more bytes may complete it; Unknown: consume `length` bytes
// and report nothing.
struct EscapeDecode {
  enum Kind { Key, Partial, Unknown } kind;
  std::string keyText;
  size_t length = 0;
};
EscapeDecode decodeEscapeSequence(std::string_view bytes);

// The character a key text types (an ordinary key's text is its character
// in UTF-8); 0 for an extended key.
char32_t keyCharacter(const std::string& keyText);

// The character set a terminal types in, read from the locale's name (as
// the C library chooses it: LC_ALL, else LC_CTYPE, else LANG): the codeset
// the name gives ("ISO-8859-1" from "de_DE.ISO-8859-1"), ISO-8859-1 for a
// name without one ("de_DE"; ISO-8859-15 for "de_DE@euro"), as the C
// library's own locales have it, and "UTF-8" for a UTF-8 locale and for the C
// and POSIX locales (or none): their terminals most often send UTF-8 anyway,
// and a character typed there must not be saved as its bytes taken one by one.
std::string typedCharset(std::string_view localeName);

// What a terminal in bracketed paste mode sends before and after a paste
// (xterm's CSI 200~ and CSI 201~, or terminfo's PS and PE). Empty: pastes
// are not told from typing.
struct PasteMarkers {
  std::string start;
  std::string end;
};

// The most bytes of one paste the decoder collects. A paste that is longer
// (or whose end marker never comes) ends as a paste of its first
// kMaxPasteBytes bytes; the rest, up to its end marker, is skipped, never
// read as keys. No one takes a paste that large (the editor refuses one far
// smaller), so the cut text is only ever refused; the cap keeps memory flat.
inline constexpr size_t kMaxPasteBytes = size_t{1} << 20;

// Bytes from the terminal to key texts: a paste between its markers as one
// key (key::pasted), the terminal's own key sequences (from its terminfo
// entry), then ECMA-48 forms, then characters in the typed character set as
// the character's UTF-8 text. Pure; the caller waits for more bytes when told
// the input may be an unfinished sequence.
class KeyDecoder {
 public:
  struct Sequence {
    std::string bytes;
    std::string keyText;
  };
  // `charset`: see typedCharset. An 8-bit set of text/charsets.h is read by
  // its table (the program is static: the C library's converters are
  // modules it may not find); another one through the C library, and one it
  // cannot convert from is taken as UTF-8. `paste`: the terminal's markers, once bracketed paste is
  // on; `maxPasteBytes`: the cap (smaller in tests).
  KeyDecoder(std::vector<Sequence> sequences, const std::string& charset, PasteMarkers paste = {},
             size_t maxPasteBytes = kMaxPasteBytes);

  struct Result {
    // Refused: bytes above 127 that are no character of the set (a Latin-1
    // byte from a terminal taken to send UTF-8): the caller beeps.
    enum Kind { Key, Partial, Nothing, Refused } kind;
    std::string keyText;  // for Key
    size_t consumed;      // bytes used (Key, Nothing and Refused)
    // Partial: the bytes are a paste whose end marker has not come yet. There
    // is no Esc delay inside a paste: wait for more however long it takes.
    bool inPaste = false;
    // Key: a paste cut at the cap; what follows, up to and including its end
    // marker, is still the paste's: skip it with skipPasteRest.
    bool pasteCut = false;
  };
  // `final`: no more bytes will come soon (the Esc delay has passed), so an
  // unfinished sequence is decided now: a lone Esc is the Esc key. An
  // unfinished paste stays Partial: its bytes are never keys.
  Result decode(std::string_view bytes, bool final) const;

  // The rest of a paste cut at the cap: how many of the bytes are its (up to
  // and including the end marker; without one, all but a tail that may be
  // the marker's start), and whether its end marker was among them.
  struct PasteRest {
    size_t consumed;
    bool ended;
  };
  PasteRest skipPasteRest(std::string_view bytes) const;

 private:
  Result decodePaste(std::string_view bytes) const;
  std::string pasteText(std::string_view bytes) const;
  Result decodeUtf8(std::string_view bytes, bool final) const;
  Result decodeConverted(std::string_view bytes, bool final) const;
  Result decodeEightBit(std::string_view bytes) const;

  std::vector<Sequence> sequences_;
  std::vector<uint64_t> heads_;  // by sequence: its first eight bytes as one word (KeyDecoder::decode)
  std::shared_ptr<void> converter_;  // the C library's converter from the typed set; null for UTF-8
  const Charset* eightBit_ = nullptr;  // the typed set's table, when it is an 8-bit set
  PasteMarkers paste_;               // empty: no bracketed paste
  size_t maxPasteBytes_;
};

}  // namespace wordsets
