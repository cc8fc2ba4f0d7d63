// Editor flow tests: a text handed to the editor, the editor run on a key
// script, then the screen, the text it holds and how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "flow/test_support.h"

namespace wordsets::test {

// A text, keys, and what they leave: the cursor after the keys, and the
// buffer after the same keys and F7.
struct EditCase {
  const char* name;
  std::vector<std::string> text;
  std::string script;
  std::vector<std::string> after;
  int row;
  int column;
};

// A text, keys, and the buffer they leave after F7 (the cursor not looked at).
struct TextCase {
  const char* name;
  std::vector<std::string> text;
  std::string script;
  std::vector<std::string> after;
};

// Where the editor stands while it waits for a key.
struct Place {
  int viewTop;  // lines above the window
  int editRow;
  int editColumn;
};

class EditorTest : public FlowTest {
 protected:
  // The program's start again: the copy buffer, the last search and the
  // other state that outlives one text are as new.
  void startAfresh();
  // Hands the editor the lines as the edit flow would, as the file WORDS.
  void text(const std::vector<std::string>& lines, const std::string& name = "WORDS", FileEncoding encoding = {});
  // Runs the editor on the keys; -1 when the script ran out inside it.
  int edit(const std::string& script);
  // How the last edit ended; nothing when the keys ran out first.
  std::optional<EditorEnd> ended_;
  // The text the editor holds, lines 1..lineCount, as a save would write it.
  std::vector<std::string> lines() const;
  // Line n as the editor holds it (empty beyond the text).
  std::string line(int n) const;
  // Where the editor stands, as the screen shows it while it waits for a
  // key: the cursor, and the cursor's line in the status row's readout.
  Place place() const;
  // Runs the case twice: for the cursor, and with F7 for the buffer.
  void expectEdit(const EditCase& c);
  // Runs the keys and F7 on the text and checks the buffer.
  void expectText(const TextCase& c);
  // A window row without its trailing blanks (the end arrow shows as "←").
  std::string shownRow(int row) const;
  // One pass of the catalog loop on the keys, the highlight on the first row.
  int menuPass(const std::string& script);
};

// n lines "line 1" ... "line n".
std::vector<std::string> numbered(int n);

}  // namespace wordsets::test
