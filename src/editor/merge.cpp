#include "editor/merge.h"

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "text/failure.h"
#include "text/numbers.h"
#include "files/text_files.h"
#include "dialogs/input_box.h"
#include "dialogs/message_box.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/line_edit.h"

namespace wordsets {

namespace {

constexpr int kLocationMergeOpen = 601;
constexpr int kLocationMergeRead = 602;

// Reads the whole file (it is at most 16 MiB), keeping its empty lines.
std::vector<Text> readMergeFile(const std::string& name, Encoding& encoding) {
  setLocation(kLocationMergeOpen);
  TextFileReader file(name);
  setLocation(kLocationMergeRead);
  encoding = file.encoding().encoding;
  std::vector<Text> lines;
  while (!file.atEnd()) lines.push_back(file.readLine());
  return lines;
}

// The first line the window could not hold as it stands, or that brings a
// character the text's encoding cannot hold, in words; "" when every line
// fits. Nothing is merged then: cutting or replacing would lose its words.
std::string firstUnfitLine(const std::vector<Text>& lines, Encoding from) {
  const Encoding into = editor.fileEncoding.encoding;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "Line" + numberText(static_cast<long long>(i + 1));
    switch (lineFit(lines[i], from)) {
      case LineFit::Fits: break;
      case LineFit::TooLong: return where + " is longer than 79 characters;";
      case LineFit::Control: return where + " holds a tab or control code;";
      case LineFit::NotOneCell: return where + " holds a character wider than a cell;";
    }
    for (char32_t c : lines[i])
      if (!canEncode(c, into)) return where + " holds " + toUtf8(Text(1, c)) + ", which this file cannot hold;";
  }
  return {};
}

void merge(const std::string& name) {
  Encoding encoding = Encoding::Utf8;
  std::vector<Text> lines = readMergeFile(name, encoding);
  if (const std::string unfit = firstUnfitLine(lines, encoding); !unfit.empty()) {
    showMessage({unfit, "nothing was merged from " + name});
    return;
  }
  const int n = static_cast<int>(lines.size());
  const int first = cursorLine();
  const int last = first + n - 1;
  if (kMaxLines - editor.lineCount < n || (first > editor.lineCount && last > kMaxLines)) {
    showMessage({"File too long to merge"});
    return;
  }
  if (first <= editor.lineCount && !shiftLines(first, n)) return;
  if (last > editor.lineCount) editor.lineCount = last;
  for (int i = 0; i < n; ++i) setLine(first + i, std::move(lines[static_cast<size_t>(i)]));
  showMessage({"Merged " + numberText(n) + " lines into this record.",
               "Length of record is now " + numberText(editor.lineCount) + " lines."});
}

}  // namespace

void mergeFile() {
  commitLine();  // the box covers the window: what was typed goes into the buffer first
  const std::optional<std::string> answer = askLine({.line1 = "Enter name of file to merge", .fieldLength = 30});
  if (!answer) return;
  const std::string name = trimRight(*answer);
  try {
    merge(name);
  } catch (const Failure& failure) {
    showMessage({"Error in finding file named " + name, plainText(failure)});
  }
  editor.mergedThisRun = true;
}

}  // namespace wordsets
