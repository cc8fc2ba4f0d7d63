// Random bytes from a terminal through the key decoder, as the terminal
// backend feeds it: every call either waits for more (only when more may
// come, or inside a paste) or makes progress within the bytes it was given,
// and every key it reports is a key text (one character in UTF-8, NUL and a
// scan code, or a paste of no more than the cap in UTF-8).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "text/text.h"

namespace {

using namespace wordsets;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// An xterm-like key database, with sequences that are prefixes of others.
std::vector<KeyDecoder::Sequence> sequences() {
  return {{"\x1bOA", key::Up},   {"\x1bOB", key::Down},       {"\x1b[H", key::Home},  {"\x1b[3~", key::Del},
          {"\x1bOP", key::F(1)}, {"\x1b[1;2P", key::ShiftF(1)}, {"\x1b[15~", key::F(5)}, {"\x7f", key::Backspace}};
}

constexpr size_t kSmallCap = 16;  // the paste cap, small enough for fuzzed inputs to pass it

void checkResult(const KeyDecoder::Result& r, std::string_view bytes, bool final) {
  check(r.consumed <= bytes.size());
  if (r.kind == KeyDecoder::Result::Partial) {
    check(!final || r.inPaste);
    return;
  }
  check(r.consumed >= 1);
  check(!r.pasteCut || isPaste(r.keyText));
  if (r.kind != KeyDecoder::Result::Key) return;
  if (isPaste(r.keyText)) {
    const std::string text = pastedText(r.keyText);
    check(isValidUtf8(text) && textLength(text) <= kSmallCap);
    return;
  }
  check((r.keyText.size() == 2 && r.keyText[0] == '\0') ||
        (r.keyText[0] != '\0' && singleCharacter(r.keyText) != 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // UTF-8 (the C locale too), a set of one byte a character, and one of up
  // to three; each without and with bracketed paste.
  static const PasteMarkers xterm{"\x1b[200~", "\x1b[201~"};
  static const KeyDecoder decoders[] = {{sequences(), "UTF-8"},
                                        {sequences(), "ISO-8859-1"},
                                        {sequences(), "EUC-JP"},
                                        {sequences(), "UTF-8", xterm, kSmallCap},
                                        {sequences(), "ISO-8859-1", xterm, kSmallCap},
                                        {sequences(), "EUC-JP", xterm, kSmallCap}};
  const KeyDecoder& decoder = decoders[data[0] % 6];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  bool skipping = false;  // the rest of a paste cut at the cap
  while (!bytes.empty()) {
    if (skipping) {
      const KeyDecoder::PasteRest rest = decoder.skipPasteRest(bytes);
      check(rest.consumed <= bytes.size() && (rest.ended || bytes.size() - rest.consumed < xterm.end.size()));
      bytes.remove_prefix(rest.consumed);
      if (!rest.ended) break;  // the rest of it would come in later reads
      skipping = false;
      continue;
    }
    KeyDecoder::Result r = decoder.decode(bytes, false);
    checkResult(r, bytes, false);
    if (r.kind == KeyDecoder::Result::Partial) {  // the Esc delay passed: decide now
      r = decoder.decode(bytes, true);
      checkResult(r, bytes, true);
      if (r.kind == KeyDecoder::Result::Partial) break;  // a paste waits for its end however long
    }
    bytes.remove_prefix(r.consumed);
    skipping = r.pasteCut;
  }
  return 0;
}
