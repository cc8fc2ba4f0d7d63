#include "editor/merge.h"

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "text/cp437.h"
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

// The file's lines (it is at most 16 MiB), its empty ones too, so that the
// lines a message names are the file's.
struct MergeFile {
  std::vector<Text> lines;
  Encoding encoding = Encoding::Utf8;
  StrayByte stray;  // a mixed file: refused, as the editor cannot ask how to read it
};

MergeFile readMergeFile(Editor& e, const std::string& name) {
  FailureStep step(kLocationMergeOpen);
  TextFileReader file(name, e.mergeReadAs);
  step.moveTo(kLocationMergeRead);
  MergeFile merged{{}, file.encoding().encoding, file.strayByte()};
  while (!file.atEnd()) merged.lines.push_back(file.readLine());
  return merged;
}

// The first line the window could not hold as it stands, or that brings a
// character the text's encoding cannot hold, in words; "" when every line
// fits. Nothing is merged then: cutting or replacing would lose its words.
std::string firstUnfitLine(Editor& e, const std::vector<Text>& lines, Encoding from) {
  const Encoding into = e.fileEncoding.encoding;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string where = "Line" + numberText(static_cast<long long>(i + 1));
    switch (lineFit(lines[i], from)) {
      case LineFit::Fits: break;
      case LineFit::TooLong: return where + " is longer than 79 characters;";
      case LineFit::Tab: return where + " holds a tab;";
      case LineFit::NotOneCell: return where + " holds " + characterInWords(firstNotOneCell(lines[i], from)) + ";";
    }
    for (char32_t c : lines[i])
      if (!canEncode(c, into)) return where + " holds " + toUtf8(Text(1, c)) + ", which this file cannot hold;";
  }
  return {};
}

// A code page 437 file's codes 1-31 and 127 are its glyphs (3 is a heart,
// 127 a house), as the screen showed them. A UTF-8 text takes those glyphs,
// so that the save writes what the screen showed.
void takeGlyphs(std::vector<Text>& lines) {
  for (Text& line : lines)
    for (char32_t& c : line)
      if (c < 0x20 || c == 0x7F) c = cp437Glyph(static_cast<unsigned char>(c));
}

std::string linesText(int n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); }

// Why n lines merged at line `first` would pass the editor's last line: the
// editor full, the text and the file together, or the file's place below the
// end of the text.
std::string whyTooLong(const Editor& e, int n, int first) {
  const int count = e.text.count();
  if (count >= kMaxLines) return "The editor already holds " + linesText(kMaxLines) + ".";
  if (count + n > kMaxLines)
    return "The editor holds " + linesText(count) + " and the file " + std::to_string(n) + ": over " +
           std::to_string(kMaxLines) + " in all.";
  return "From line " + std::to_string(first) + ", its " + linesText(n) + " would go past line " +
         std::to_string(kMaxLines) + ".";
}

void merge(Editor& e, const std::string& name) {
  MergeFile file = readMergeFile(e, name);
  std::vector<Text>& lines = file.lines;
  const std::string unfit =
      file.stray.line > 0 ? strayByteText(file.stray) : firstUnfitLine(e, lines, file.encoding);
  if (!unfit.empty()) {
    showMessage({unfit, "nothing was merged from " + name});
    return;
  }
  if (file.encoding == Encoding::Cp437 && e.fileEncoding.encoding == Encoding::Utf8) takeGlyphs(lines);
  const int n = static_cast<int>(lines.size());
  const int first = e.cursorLine();
  const int last = first + n - 1;
  if (kMaxLines - e.text.count() < n || (first > e.text.count() && last > kMaxLines)) {
    showMessage({"File too long to merge", whyTooLong(e, n, first)});
    return;
  }
  // Inside the text the lines after the cursor's move down, and room is
  // asked for as for any insertion; below its end the text grows to them.
  if (first <= e.text.count() && !checkLineRoom(e.text.count() + n)) return;
  e.text.insert(first, std::move(lines));
  showMessage({"Merged " + numberText(n) + " lines into this record.",
               "Length of record is now " + numberText(e.text.count()) + " lines."});
}

}  // namespace

void mergeFile(Editor& e) {
  commitLine(e);  // the box covers the window: what was typed goes into the buffer first
  const Screen window = screen();  // behind the name's box and the message after it
  const std::optional<std::string> answer = askLine({.line1 = "Enter name of file to merge", .fieldLength = 30});
  putBackScreen(window);
  if (!answer) return;
  const std::string name = trimRight(*answer);
  try {
    merge(e, name);
  } catch (const Failure& failure) {
    showMessage({"Error in finding file named " + name, plainText(failure)});
  }
  e.mergedThisRun = true;
}

}  // namespace wordsets
