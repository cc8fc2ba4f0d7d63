// Random bytes from a terminal through the key decoder, as the terminal
// backend feeds it: every call either waits for more (only when more may
// come) or makes progress within the bytes it was given, and every key it
// reports is a key text (one character in UTF-8, or NUL and a scan code).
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

void checkResult(const KeyDecoder::Result& r, std::string_view bytes, bool final) {
  check(r.consumed <= bytes.size());
  if (r.kind == KeyDecoder::Result::Partial) {
    check(!final);
    return;
  }
  check(r.consumed >= 1);
  if (r.kind == KeyDecoder::Result::Key)
    check((r.keyText.size() == 2 && r.keyText[0] == '\0') ||
          (r.keyText[0] != '\0' && singleCharacter(r.keyText) != 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // UTF-8 (the C locale too), a set of one byte a character, and one of up to three.
  static const KeyDecoder decoders[] = {{sequences(), "UTF-8"}, {sequences(), "ISO-8859-1"}, {sequences(), "EUC-JP"}};
  const KeyDecoder& decoder = decoders[data[0] % 3];
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!bytes.empty()) {
    KeyDecoder::Result r = decoder.decode(bytes, false);
    checkResult(r, bytes, false);
    if (r.kind == KeyDecoder::Result::Partial) {  // the Esc delay passed: decide now
      r = decoder.decode(bytes, true);
      checkResult(r, bytes, true);
    }
    bytes.remove_prefix(r.consumed);
  }
  return 0;
}
