#include "app/word_file.h"

#include <exception>
#include <utility>
#include <vector>

#include "app/catalog.h"
#include "app/locations.h"
#include "console/console.h"
#include "dialogs/message_box.h"
#include "editor/editor_loop.h"
#include "editor/editor_state.h"
#include "editor/line_buffer.h"
#include "files/text_files.h"
#include "safety/save_file.h"
#include "safety/write_trail.h"
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

LoadedFile loadWordFile(const std::string& name, ReadAs readAs, Encoding plain) {
  FailureStep step(loc::kEditOpen);
  TextFileReader reader(name, readAs);
  step.moveTo(loc::kEditRead);
  LoadedFile file;
  LoadReport& report = file.report;
  const FileEncoding read = reader.encoding();
  int fileLine = 0;
  while (!reader.atEnd()) {
    Text line = reader.readLine();
    ++fileLine;
    if (line.empty()) continue;
    if (static_cast<int>(file.lines.size()) == kMaxLines) {
      ++report.linesBeyond;
      continue;
    }
    const LineFit fit = lineFit(line, read.encoding);
    if (fit == LineFit::NotOneCell && report.firstUnshownLine == 0) {
      report.firstUnshownLine = fileLine;
      report.unshownCharacter = firstNotOneCell(line, read.encoding);
    }
    if (fit == LineFit::TooLong && report.longLines++ == 0) report.firstLongLine = fileLine;
    // A long line's tabs are named too: each kind of loss is.
    if (line.find(U'\t') != Text::npos && report.tabLines++ == 0) report.firstTabLine = fileLine;
    file.lines.push_back(fit == LineFit::Fits ? std::move(line) : fittedLine(std::move(line)));
    report.lastKeptLine = fileLine;
  }
  file.encoding = keptEncoding(read, plain);
  file.base = reader.base();
  file.stray = reader.strayByte();
  file.guessedCp437 = reader.guessedCp437();
  report.nulCount = reader.losses().nulCount;
  report.textAfterEnd = reader.losses().textAfterEnd;
  return file;
}

namespace {

// The losses in words, each in a long, a short and a shortest form, so
// that a question naming several still names each kind.
struct LossPhrase {
  std::string forms[3];
};
std::vector<LossPhrase> lossPhrases(const LoadReport& r) {
  std::vector<LossPhrase> phrases;
  const auto lines = [](long long n) { return std::to_string(n) + (n == 1 ? " line" : " lines"); };
  if (r.longLines > 0)
    phrases.push_back({{"the ends of " + lines(r.longLines) + " over 79 characters (first: line " +
                            std::to_string(r.firstLongLine) + ")",
                        "ends of " + lines(r.longLines) + " over 79", "long lines"}});
  if (r.tabLines > 0)
    phrases.push_back({{"the tabs in " + lines(r.tabLines) + " (first: line " + std::to_string(r.firstTabLine) + ")",
                        "tabs in " + lines(r.tabLines), "tabs"}});
  if (r.linesBeyond > 0)
    phrases.push_back({{lines(r.linesBeyond) + " after line " + std::to_string(r.lastKeptLine),
                        lines(r.linesBeyond) + " after " + std::to_string(r.lastKeptLine), "lines after 1000"}});
  if (r.textAfterEnd) phrases.push_back({{"the text after a code-26 end mark", "text after code 26", "text after code 26"}});
  if (r.nulCount > 0) phrases.push_back({{"NUL characters", "NULs", "NULs"}});
  return phrases;
}

// Fills two lines of at most `first` and `second` characters with the text,
// broken between words; false when it does not fit.
bool fillTwoLines(const std::string& text, size_t first, size_t second, std::string& line1, std::string& line2) {
  line1.clear();
  line2.clear();
  std::string* line = &line1;
  size_t room = first;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if ((line->empty() ? 0 : line->size() + 1) + word.size() <= room) {
      *line += (line->empty() ? "" : " ") + word;
      continue;
    }
    if (line == &line2 || word.size() > second) return false;
    line = &line2;
    room = second;
    *line = word;
  }
  return true;
}

}  // namespace

bool askAboutLosses(const LoadReport& report) {
  const auto phrases = lossPhrases(report);
  for (int form = 0; form < 3; ++form) {
    std::string text = "Saving would lose";
    for (size_t i = 0; i < phrases.size(); ++i)
      text += " " + phrases[i].forms[form] + (i + 1 == phrases.size() ? "." : ",");
    // Filled as this question always was: 68 characters, then 62 before its
    // " (y/N)". A text that fits on one line takes its " (y/N)" there, after
    // as many as 68 characters, and the box shows them all.
    Message question;
    if (fillTwoLines(text + " Edit anyway?", 68, 62, question.line1, question.line2))
      return askYesNo(question) == YesNo::Yes;
  }
  return askYesNo({"Saving would lose text that the editor cannot hold.", "Edit anyway?"}) == YesNo::Yes;
}

bool askAboutStrayBytes(StrayByte stray, const std::string& name) {
  const std::string line = name.empty() ? strayByteText(stray) : lineNaming("", name, ": " + strayByteText(stray));
  return askYesNo({line, "Read such bytes as Latin-1"}) == YesNo::Yes;
}

void tellReadAs(Settings& settings, const std::string& name) {
  if (settings.toldReadAs) return;
  settings.toldReadAs = true;
  showMessage({lineNaming("", name, " is read as code page 437: --read-as latin1 reads it"),
               "as Latin-1, and --read-as cp437 says it is code page 437."});
}

void keepTextAside(const Editor& editor, const FileBase& base) {
  const std::string kept = keepEditorText(editor, keptNow(KeptWhy::NotReplaced, base));
  // The kept file's name as the user knows W's, with the suffix it took
  // (or its path in the state directory).
  const std::string& name = editor.fileName;
  const std::string& disk = editor.fileDiskName;
  if (!kept.starts_with(disk)) {  // in the state directory: the path's end is what tells it
    showMessage({lineNaming("Your text is kept in the state directory; ", name, " is as"), pathLine(kept)});
    return;
  }
  showMessage({lineNaming("Your text is kept in ", name + kept.substr(disk.size()), ";"),
               lineNaming("", name, " is as the other program left it.")});
}

namespace {

// The question when the file is no longer what the save was based on.
Message changeQuestion(const std::string& name, SaveForm form, const FileBase& base, const FileBase& now) {
  const bool added = form == SaveForm::TrimBlanks;  // the add flow's file was named, not opened
  if (!base.exists)
    return {lineNaming("A file named ", name, " appeared since you chose the name."),
            "Replace it with your text"};
  const std::string since = added ? " since you chose it." : " since you opened it.";
  if (!now.exists)
    return {lineNaming("", name, " was deleted by another program" + since), "Save it again with your text"};
  return {lineNaming("", name, " was changed by another program" + since), "Replace it with your text"};
}

void writeLines(const TextLines& text, TextFileWriter& file) {
  for (const Text& line : text.lines())
    if (!line.empty()) file.writeLine(line);
}

}  // namespace

SaveEnd saveWordFile(Editor& editor, SaveForm form, FileBase& base) {
  const std::string& name = editor.fileName;
  const std::string& disk = editor.fileDiskName;
  if (form == SaveForm::TrimBlanks) trimTrailingBlanks(editor);
  for (;;) {
    TextFileWriter file(disk, editor.fileEncoding, WriteMode::Replace, writeTrail(disk));
    writeLines(editor.text, file);
    if (file.commit(base)) {
      removeStaleCopies(disk);
      return SaveEnd::Written;
    }
    const FileBase now = currentBase(disk);
    // The file the add flow was told it would replace is gone: nothing is at risk.
    const bool asked = form != SaveForm::TrimBlanks || now.exists;
    if (asked && askYesNo(changeQuestion(name, form, base, now)) != YesNo::Yes) {
      keepTextAside(editor, base);
      return SaveEnd::Kept;
    }
    base = now;  // y: what stands there now, and only that, is replaced
  }
}

namespace {

// Only a typed n lets the text go at the save question: Enter, Esc or a slip
// of the finger takes the user back into the editor where they left it, with
// nothing lost. A failed save starts the editor afresh, as its recovery does.
EditEnd editUntilSavedOrLeft(Editor& editor, const std::string& saveLine2, const std::function<void()>& save) {
  EditorStart start = EditorStart::Fresh;
  for (;;) {
    const EditorRun run = runEditor(editor, start);
    if (run.end == EditorEnd::FailedAfterMerge) throw RestartAfterMerge{run.failure};
    if (run.end == EditorEnd::Abandoned) return EditEnd::Abandoned;
    start = EditorStart::Fresh;
    const Screen window = screen();  // the editor's, behind the question and the message after it
    const TypedAnswer answer = askYesNoTyped({"Save Edited File", saveLine2});
    putBackScreen(window);
    if (answer == TypedAnswer::No) {
      showMessage({"NOT SAVED"});
      return EditEnd::NotSaved;
    }
    if (answer != TypedAnswer::Yes) {
      start = EditorStart::Resumed;
      continue;
    }
    showMessageNoWait({"Saving edited file. . ."});
    runIdleWorkNow();  // the text goes to its journal first: a save cut short leaves it there
    try {
      save();
      return EditEnd::Saved;
    } catch (const Failure& failure) {
      if (run.merged) throw RestartAfterMerge{failure};  // the catalog loop starts afresh, the text kept
      showMessage({errorReference(failure), plainText(failure)});
    }
  }
}

}  // namespace

UnsavedText::UnsavedText(Editor& editor)
    : editor_(editor), before_(textHeldNow()), unwinding_(std::uncaught_exceptions()) {
  holdTextOf(&editor);
}

UnsavedText::~UnsavedText() {
  if (std::uncaught_exceptions() > unwinding_) return;  // unwinding: left for whoever keeps the text
  letGoOfText(editor_);
  holdTextOf(before_);
}

// The text is the user's until it is on disk or let go: a hang-up in any of
// the questions and messages after the editor keeps it.
EditEnd editAndSave(Editor& editor, const std::string& saveLine2, const std::function<void()>& save) {
  const UnsavedText held(editor);
  return editUntilSavedOrLeft(editor, saveLine2, save);
}

}  // namespace wordsets
