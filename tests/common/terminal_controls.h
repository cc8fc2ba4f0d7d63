// What a terminal would do with a program's bytes besides drawing: the
// control functions in them as libvterm's parser reads them, for tests that
// hostile text reaches the terminal only as glyphs.
#pragma once

#include <string>
#include <vector>

namespace wordsets::test {

// The control functions in `bytes` that drawing the screen never needs, one
// line each ("OSC 0;title", "C0 07", "CSI 6n", "C1 9B"): operating-system
// commands (titles, the clipboard), device control strings, reports the
// terminal would answer (CSI n, CSI c), C0 controls other than BS, LF, CR,
// SO and SI (the bell, a form feed), escapes other than reverse index,
// keypad and character-set changes, and C1 controls, as 8-bit bytes or (on a
// UTF-8 terminal) as characters U+0080-U+009F. Empty: only drawing.
std::vector<std::string> strayControls(const std::string& bytes, bool utf8);

// Texts that would act on a terminal written as they stand, in UTF-8: a
// clipboard write and a title (OSC 52, OSC 0), a device control string, a
// device status report, the one-character CSI, a bell, a form feed.
struct HostileText {
  const char* name;
  std::string text;
};
const std::vector<HostileText>& hostileTexts();

}  // namespace wordsets::test
