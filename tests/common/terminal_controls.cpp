#include "common/terminal_controls.h"

#include <vterm.h>

#include <cstdio>
#include <string_view>

namespace wordsets::test {

namespace {

struct Found {
  bool utf8;
  std::vector<std::string> stray;

  void add(const std::string& what, std::string_view detail = {}) { stray.push_back(what + std::string(detail)); }
  void addCode(const char* set, unsigned code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02X", code);
    add(set, hex);
  }
};

Found& found(void* user) { return *static_cast<Found*>(user); }

// The length of the UTF-8 sequence at bytes[i] and its character; 0 when
// the byte starts none.
size_t utf8Sequence(const unsigned char* bytes, size_t i, size_t len, unsigned& code) {
  const unsigned char b = bytes[i];
  const size_t n = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (n == 0 || i + n > len) return 0;
  code = b & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    if ((bytes[i + k] & 0xC0) != 0x80) return 0;
    code = code << 6 | (bytes[i + k] & 0x3F);
  }
  return n;
}

// libvterm hands over all the bytes that follow; the text ends at the first
// control byte, and the return value says where. On a UTF-8 terminal the C1
// controls come as characters (C2 80-C2 9F), or as bare bytes that a
// terminal in 8-bit mode would obey; both count.
int text(const char* chars, size_t len, void* user) {
  Found& f = found(user);
  const auto* bytes = reinterpret_cast<const unsigned char*>(chars);
  size_t i = 0;
  for (; i < len; ++i) {
    unsigned code = bytes[i];
    if (code < 0x20 || code == 0x7F || (!f.utf8 && code >= 0x80 && code < 0xA0)) break;
    if (const size_t n = f.utf8 && code >= 0x80 ? utf8Sequence(bytes, i, len, code) : 0) i += n - 1;
    if (code >= 0x80 && code < 0xA0) f.addCode("C1", code);
  }
  return static_cast<int>(i);
}

// libvterm turns the 7-bit escapes ESC @ to ESC _ into their C1 controls:
// the renderer's reverse index (ESC M) comes as 8D, and a string terminator
// alone (ESC \\) as 9C, which does nothing.
int control(unsigned char code, void* user) {
  const bool drawing = code == '\b' || code == '\n' || code == '\r' || code == 0x0E || code == 0x0F || code == 0x8D;
  if (!drawing && code != 0x9C) found(user).addCode(code >= 0x80 ? "C1" : "C0", code);
  return 1;
}

int escape(const char* bytes, size_t len, void* user) {
  const std::string_view e(bytes, len);
  if (e != "=" && e != ">" && e != "(0" && e != "(B" && e != ")0") found(user).add("ESC ", e);
  return 1;
}

int csi(const char*, const long[], int, const char*, char command, void* user) {
  if (command == 'n' || command == 'c') found(user).add("CSI ", std::string(1, command));
  return 1;
}

int osc(const char* command, size_t len, void* user) {
  found(user).add("OSC ", std::string_view(command, len));
  return 1;
}

int dcs(const char* command, size_t len, void* user) {
  found(user).add("DCS ", std::string_view(command, len));
  return 1;
}

}  // namespace

std::vector<std::string> strayControls(const std::string& bytes, bool utf8) {
  Found f{utf8, {}};
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, utf8 ? 1 : 0);
  VTermParserCallbacks callbacks{};
  callbacks.text = text;
  callbacks.control = control;
  callbacks.escape = escape;
  callbacks.csi = csi;
  callbacks.osc = osc;
  callbacks.dcs = dcs;
  vterm_parser_set_callbacks(vt, &callbacks, &f);
  // A string terminator after the bytes brings out a string they left open,
  // which a terminal would otherwise keep swallowing what comes next.
  const std::string terminated = bytes + "\x1b\\";
  vterm_input_write(vt, terminated.data(), terminated.size());
  vterm_free(vt);
  return f.stray;
}

const std::vector<HostileText>& hostileTexts() {
  static const std::vector<HostileText> texts = {
      {"OSC 52 clipboard write", "a\x1b]52;c;cm0gLXJmIH4=\x07" "b"},
      {"OSC 0 title", "a\x1b]0;owned\x1b\\b"},
      {"DCS request", "a\x1bP$qm\x1b\\b"},
      {"device status report", "a\x1b[6nb"},
      {"C1 CSI", "a\xc2\x9b" "6nb"},
      {"C1 OSC", "a\xc2\x9d" "0;owned\xc2\x9c" "b"},
      {"bell", "a\x07" "b"},
      {"form feed", "a\x0c" "b"},
  };
  return texts;
}

}  // namespace wordsets::test
