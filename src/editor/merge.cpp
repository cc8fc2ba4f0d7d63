#include "editor/merge.h"

#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/numbers.h"
#include "console/text_files.h"
#include "dialogs/dialog_state.h"
#include "dialogs/input_box.h"
#include "dialogs/message_box.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "editor/line_edit.h"

namespace wordsets {

namespace {

constexpr int kMergeFile = 7;
constexpr int kLocationMergeOpen = 601;
constexpr int kLocationMergeRead = 602;

void closeMergeFile() {
  try {
    closeFile(kMergeFile);
  } catch (const Failure&) {
    // an input file closes without failing; nothing to report
  }
}

int countLines(const std::string& name) {
  closeMergeFile();
  setLocation(kLocationMergeOpen);
  openForInput(kMergeFile, name);
  setLocation(kLocationMergeRead);
  int n = 0;
  while (!atEndOfFile(kMergeFile)) {
    readLine(kMergeFile);
    ++n;
  }
  return n;
}

// Reads the file's lines into the buffer from the cursor's line on; the
// file has already been counted, so no more than n lines are taken.
void readInto(const std::string& name, int first, int n) {
  closeMergeFile();
  setLocation(kLocationMergeOpen);
  openForInput(kMergeFile, name);
  setLocation(kLocationMergeRead);
  for (int i = 0; i < n && !atEndOfFile(kMergeFile); ++i) setLine(first + i, readLine(kMergeFile));
  closeMergeFile();
}

void merge(const std::string& name) {
  const int n = countLines(name);
  const int first = cursorLine();
  const int last = first + n - 1;
  if (editor.lineLimit - editor.lineCount < n || (first > editor.lineCount && last > editor.lineLimit)) {
    dialog.DialogLine1 = "File too long to merge";
    MessageBox();
    return;
  }
  if (first <= editor.lineCount) {
    shiftLines(first, n);
    if (dialog.DialogStatus == kStatusCancelled) return;
  }
  if (last > editor.lineCount) editor.lineCount = last;
  readInto(name, first, n);
  dialog.DialogLine1 = "Merged " + numberText(n) + " lines into this record.";
  dialog.DialogLine2 = "Length of record is now " + numberText(editor.lineCount) + " lines.";
  MessageBox();
}

}  // namespace

void mergeFile() {
  commitLine();  // the box covers the window: what was typed goes into the buffer first
  dialog.DialogLine1 = "Enter name of file to merge";
  dialog.InputLength = 30;
  InputBox();
  if (dialog.DialogStatus != kStatusNormal) return;
  const std::string name = trimRight(dialog.DialogAnswer);
  failureRecovery = Recovery::Merge;
  try {
    merge(name);
  } catch (const Failure&) {
    closeMergeFile();
    dialog.DialogLine1 = "Error in finding file named " + name;
    MessageBox();
  }
  failureRecovery = Recovery::Restart;
}

}  // namespace wordsets
