#include "editor/spelling.h"

#include <algorithm>
#include <array>
#include <future>
#include <memory>
#include <unordered_map>

#include "console/console.h"
#include "dialogs/menu_picker.h"
#include "dialogs/message_box.h"
#include "dialogs/palette.h"
#include "editor/line_buffer.h"
#include "spell/checker.h"
#include "spell/dictionary.h"
#include "spell/language_names.h"
#include "spell/words.h"
#include "text/failure.h"
#include "text/numbers.h"

namespace wordsets {

// The set and its dictionaries, each loaded the first time a text needs it.
struct SpellingRun {
  SpellingSet set;
  Dictionaries dictionaries;
};

namespace {

struct Span {
  int column = 0;  // of the word's first character
  int length = 0;
};

// The most lines whose unknown words are kept: past it the cache starts
// again (a text has at most 1000 lines; typing makes new ones).
constexpr size_t kCachedLines = 4096;

// Lines by their text, looked up by a view of it (a window row read off
// the screen) without a copy.
struct TextHash {
  using is_transparent = void;
  size_t operator()(TextView text) const { return std::hash<TextView>{}(text); }
};

// The most suggestions the menu offers.
constexpr size_t kMostSuggestions = 8;

}  // namespace

// What was found for the text being edited, from its first need until
// openText hands the editor another (or an accepted word or a new language
// makes it be read again).
struct SpellingText {
  // Checked: the checker knows the words. NoLanguage: neither the file nor
  // the set names one (Ctrl-T offers the dictionaries). NotChecked: the
  // settings leave the file unchecked, or cannot be used (`why` says).
  enum class Kind { Checked, NoLanguage, NotChecked } kind = Kind::NotChecked;
  Message why;
  AcceptedWords accepted;
  std::unique_ptr<WordChecker> checker;                                          // Checked
  std::unordered_map<Text, std::vector<Span>, TextHash, std::equal_to<>> spans;  // a line's unknown words, by its text
  std::array<uint64_t, kScreenRows> marked{};  // numbers (rowStamp) of rows shown marked as they stand
};

namespace {

// The cursor, colours and cells as they stood before a box went up, put
// back when it goes.
class KeptScreen {
 public:
  KeptScreen() : kept_(screen()) {}
  void putBack() const {
    putBackScreen(kept_);
    setColour(kept_.foreground(), kept_.background());
    locate(kept_.rawRow(), kept_.rawColumn(), kept_.cursorVisible());
  }

 private:
  Screen kept_;
};

// A dictionary from the run's, loaded on a thread of its own the first time
// so that a load that takes a while can say so while it lasts.
const OpenedDictionary& loadDictionary(SpellingRun& run, const std::string& language) {
  if (run.dictionaries.tried(language)) return run.dictionaries.open(language);
  std::future<OpenedDictionary> loading = std::async(
      std::launch::async,
      [language, directories = run.dictionaries.directories()] { return Dictionary::open(language, directories); });
  if (run.set.loadingNotice.count() == 0 || loading.wait_for(run.set.loadingNotice) != std::future_status::ready) {
    const KeptScreen kept;
    showMessageNoWait({"Loading the " + language + " dictionary"});
    backend().present(screen());
    loading.wait();
    kept.putBack();
  }
  return run.dictionaries.keep(language, loading.get());
}

// Why a dictionary cannot check the words.
Message dictionaryTrouble(const OpenedDictionary& opened, const std::string& language) {
  if (opened.kind == OpenedDictionary::Broken)
    return {"The " + language + " dictionary cannot be used:", opened.problem};
  const std::string package = dictionaryPackage(language);
  return {"The " + language + " dictionary is not installed;",
          package.empty() ? "no package is known to hold it" : "the package " + package + " holds it"};
}

// The text's languages and the set's accepted words read, and its
// dictionaries loaded.
std::shared_ptr<SpellingText> readSpelling(const Editor& e) {
  auto t = std::make_shared<SpellingText>();
  SpellingRun& run = *e.spelling.run;
  SettingsMessages messages;
  const SetLanguages languages = readSetLanguages(run.set.files.languages, run.set.readAs, messages);
  t->accepted = readAcceptedWords(run.set.files.accepted, messages);
  if (!messages.errors.empty()) {
    t->why = {"Words are not checked:", messages.errors.front()};
    return t;
  }
  const std::vector<std::string>* list = languages.forFile(e.fileName);
  if (!list) {
    t->kind = SpellingText::Kind::NoLanguage;
    return t;
  }
  if (list->empty()) {
    t->why = {run.set.files.languages + " names no language for", e.fileName + ": its words are not checked"};
    return t;
  }
  std::vector<Dictionary*> dictionaries;
  for (const std::string& language : *list) {
    const OpenedDictionary& opened = loadDictionary(run, language);
    if (opened.kind != OpenedDictionary::Opened) {
      t->why = dictionaryTrouble(opened, language);
      return t;
    }
    dictionaries.push_back(opened.dictionary.get());
  }
  t->checker = std::make_unique<WordChecker>(std::move(dictionaries), t->accepted);
  t->kind = SpellingText::Kind::Checked;
  return t;
}

SpellingText& textSpelling(Editor& e) {
  if (!e.spelling.text) e.spelling.text = readSpelling(e);
  return *e.spelling.text;
}

// The unknown words of a line, checked once for each text the line holds.
const std::vector<Span>& spansOf(SpellingText& t, TextView line) {
  if (const auto found = t.spans.find(line); found != t.spans.end()) return found->second;
  if (t.spans.size() >= kCachedLines) t.spans.clear();
  std::vector<Span> spans;
  for (const WordAt& word : wordsToCheck(line))
    if (t.checker->check(word.text) != WordChecker::Verdict::Accepted)
      spans.push_back({word.column, static_cast<int>(word.text.size())});
  return t.spans.emplace(Text(line), std::move(spans)).first->second;
}

// What a window row shows in columns 1-79 (the end arrow is no text),
// without its trailing blanks, in `buffer`. The cells are read as they
// stand: the rows scrolled into the window after every PgDn.
TextView shownText(int row, std::array<char32_t, kLineColumns>& buffer) {
  const RowCells& cells = rowCells(row);
  for (size_t c = 0; c < buffer.size(); ++c) buffer[c] = cells[c].ch;
  size_t length = buffer.size();
  while (length > 0 && buffer[length - 1] == U' ') --length;
  return TextView(buffer.data(), length);
}

}  // namespace

void useSpellingSet(Editor& e, SpellingSet set) {
  Dictionaries dictionaries(set.directories);
  e.spelling.run = std::make_shared<SpellingRun>(SpellingRun{std::move(set), std::move(dictionaries)});
  e.spelling.text.reset();
}

// The marks follow what the screen shows, not the lines: every way a row
// is painted (a scroll, a block, a wrap, a box put back) is marked alike,
// and a row is looked at only when its number says it was written since.
void markUnknownWords(Editor& e) {
  if (!e.spelling.run) return;
  SpellingText& t = textSpelling(e);
  if (!t.checker) return;
  const int typedRow = e.lineDirty ? e.editRow : 0;
  std::array<char32_t, kLineColumns> buffer;
  for (int row = kFirstWindowRow; row <= kLastWindowRow; ++row) {
    const uint64_t before = rowStamp(row);
    if (row != typedRow && std::find(t.marked.begin(), t.marked.end(), before) != t.marked.end()) continue;
    RowUnderline marks{};
    if (row != typedRow)
      for (const Span& span : spansOf(t, shownText(row, buffer)))
        std::fill_n(marks.begin() + (span.column - 1), std::min(span.length, kLineColumns - span.column + 1), true);
    underlineRow(row, marks);
    // A row the window painted, now marked, still shows what was painted
    // there: a scroll may move it instead of painting it again.
    if (e.painted.valid && e.painted.rows[static_cast<size_t>(row)] == before)
      e.painted.rows[static_cast<size_t>(row)] = rowStamp(row);
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    const bool window = row >= kFirstWindowRow && row <= kLastWindowRow && row != typedRow;
    t.marked[static_cast<size_t>(row - 1)] = window ? rowStamp(row) : 0;
  }
}

namespace {

// A word that the text's dictionaries do not know, where it stands.
struct UnknownAt {
  int line = 0;
  int column = 0;
  Text word;
};

// The unknown words of the whole text, in order; none when its words are
// not checked.
std::vector<UnknownAt> unknownWordsOf(Editor& e) {
  std::vector<UnknownAt> found;
  if (!e.spelling.run) return found;
  SpellingText& t = textSpelling(e);
  if (!t.checker) return found;
  for (int line = 1; line <= e.text.count(); ++line) {
    const Text& text = e.text.line(line);
    for (const Span& span : spansOf(t, text))
      found.push_back(
          {line, span.column, text.substr(static_cast<size_t>(span.column - 1), static_cast<size_t>(span.length))});
  }
  return found;
}

// While another copy of the program holds the catalog's lock: a signal
// ends the wait as it ends a key wait, and the message goes up once.
std::function<void()> lockWaiting(const std::string& catalog) {
  auto shown = std::make_shared<bool>(false);
  return [catalog, shown] {
    if (const int signal = pendingTermination()) throw Termination{signal};
    if (*shown) return;
    *shown = true;
    showMessageNoWait({"Another copy of wordsets is using " + catalog + ";", "waiting until it has finished . . ."});
    backend().present(screen());
  };
}

// A message over the window as it stands, the menu gone.
void say(Editor& e, const Message& message) {
  redrawWindow(e);
  markUnknownWords(e);
  showMessage(message);
}

// The set has no language: the dictionaries installed, the user's first,
// and the one chosen saved as the set's. False when none was.
bool chooseLanguage(Editor& e) {
  const SpellingSet& set = e.spelling.run->set;
  const std::vector<std::string> installed = inMenuOrder(installedDictionaries(set.directories), set.userLanguage);
  if (installed.empty()) {
    const std::string package = dictionaryPackage(set.userLanguage);
    showMessage({"No dictionary is installed to check the words;",
                 "install " + (package.empty() ? "a hunspell-* package, such as hunspell-en-gb" : package)});
    return false;
  }
  MenuRequest request{.title = "Language of the " + set.files.catalog.substr(0, set.files.catalog.rfind('.')) + " set",
                      .placement = {.top = 3, .left = 20, .rows = std::min(static_cast<int>(installed.size()), 16)}};
  for (const std::string& dictionary : installed) request.items.push_back(dictionaryItem(dictionary));
  const MenuAnswer answer = pickFromMenu(request);
  if (answer.exit != MenuExit::Chosen) return false;
  const std::string& language = installed[static_cast<size_t>(answer.choice - 1)];
  try {
    writeSetLanguages(set.files, "", std::vector<std::string>{language}, lockWaiting(set.files.catalog));
  } catch (const Failure& failure) {
    say(e, {"The set's language was not saved:", plainText(failure)});
    return false;
  }
  e.spelling.text.reset();
  return true;
}

// The dictionaries' suggestions for the word that the file can hold and
// the window can show, at most kMostSuggestions.
std::vector<Text> suggestionsFor(Editor& e, const Text& word) {
  std::vector<Text> usable;
  for (const std::string& s : textSpelling(e).checker->suggest(word, 4 * kMostSuggestions)) {
    const Text text = fromUtf8(s);
    const bool holds =
        std::all_of(text.begin(), text.end(), [&e](char32_t c) { return canEncode(c, e.fileEncoding.encoding); });
    if (!text.empty() && holds && lineFit(text, e.fileEncoding.encoding) == LineFit::Fits &&
        usable.size() < kMostSuggestions)
      usable.push_back(text);
  }
  return usable;
}

// The window row that line `line` would take with the view from line
// `top` + 1, and whether a menu of `items` fits below or above it.
bool boxFits(int top, int line, int items) {
  const int row = line - top + 1;
  return row >= kFirstWindowRow && row <= kLastWindowRow && (row + 1 + items <= 23 || row >= items + 4);
}

// The view and the cursor on the word, which stays where it is when the
// window shows it with room for the menu, else comes to a row that has it.
void goToWord(Editor& e, const UnknownAt& word, int items) {
  int top = e.viewTop;
  for (int candidate : {word.line - 6, word.line - 2, word.line - 19}) {
    if (boxFits(top, word.line, items)) break;
    top = std::clamp(candidate, 0, kLastViewTop);
  }
  e.viewTop = top;
  e.editRow = word.line - top + 1;
  e.editColumn = std::min(word.column, e.rightMargin);
  redrawWindow(e);
  markUnknownWords(e);
  if (word.column <= kLineColumns) {
    locate(e.editRow, word.column, false);
    useColours(Palette::Box);
    print(TextView(word.word).substr(0, static_cast<size_t>(kLineColumns - word.column + 1)));
    useColours(Palette::Editor);
  }
}

// The menu for the word, below its row or above it.
// A box wider than the picker places at the word's column (its items and
// title up to 60 columns) starts at the screen's left edge, where it has
// room for them.
MenuAnswer askAbout(const Editor& e, const UnknownAt& word, const std::vector<Text>& suggestions) {
  MenuRequest request{.title = cutText(printableText(toUtf8(word.word)), 40)};
  size_t widest = textLength(request.title);
  for (const Text& s : suggestions) {
    request.items.push_back(toUtf8(s));
    widest = std::max(widest, s.size());
  }
  request.items.push_back("Accept for this set");
  request.items.push_back("Skip");
  const int items = static_cast<int>(request.items.size());
  const int top = e.editRow + 1 + items <= 23 ? e.editRow + 1 : e.editRow - items - 3;
  const int left = widest > 60 ? 1 : std::clamp(word.column, 1, 60);
  request.placement = {.top = std::max(1, top), .left = left, .rows = items};
  return pickFromMenu(request);
}

// The suggestion in place of the word; false, with nothing changed, when
// the line would pass the right margin (further than it already did).
bool replaceWord(Editor& e, const UnknownAt& word, const Text& with) {
  const Text& line = e.text.line(word.line);
  const size_t at = static_cast<size_t>(word.column - 1);
  if (line.compare(at, word.word.size(), word.word) != 0) return false;
  Text next = line.substr(0, at) + with + line.substr(at + word.word.size());
  const size_t length = trimRight(next).size();
  if (length > static_cast<size_t>(e.rightMargin) && length > trimRight(line).size()) {
    say(e, {"With " + toUtf8(with) + " the line would pass the right margin;", "the word was not changed."});
    return false;
  }
  e.text.set(word.line, std::move(next));
  const int after = word.column + static_cast<int>(with.size());
  e.editColumn = after <= e.rightMargin ? after : std::min(word.column, e.rightMargin);
  return true;
}

// The word added to the set's accepted words; the text's words are then
// checked again (with any word another copy accepted meanwhile).
void acceptForSet(Editor& e, const Text& word) {
  const SetSettingsFiles& files = e.spelling.run->set.files;
  try {
    if (acceptWord(files, toUtf8(word), lockWaiting(files.catalog)) == Acceptance::Full) {
      say(e, {files.accepted + " holds " + std::to_string(kMaxAcceptedWords) + " words, as many as it may;",
              "the word was not accepted."});
      return;
    }
  } catch (const Failure& failure) {
    say(e, {"The word was not accepted:", plainText(failure)});
    return;
  }
  e.spelling.text.reset();
}

// The first unknown word that ends at the cursor or after it, else the
// first of the text (the search wraps once to the top).
size_t firstFromCursor(const Editor& e, const std::vector<UnknownAt>& words) {
  const int line = e.cursorLine();
  for (size_t i = 0; i < words.size(); ++i) {
    const int end = words[i].column + static_cast<int>(words[i].word.size()) - 1;
    if (words[i].line > line || (words[i].line == line && end >= e.editColumn)) return i;
  }
  return 0;
}

Next closing(Editor& e, const Message& message = {}) {
  if (!message.line1.empty()) say(e, message);
  redrawWindow(e);
  return Next::Status;
}

}  // namespace

Next nextUnknownWord(Editor& e) {
  commitLine(e);
  if (!e.spelling.run) {  // no set: nothing to check against
    playTune("o1c64");
    return Next::Key;
  }
  if (textSpelling(e).kind == SpellingText::Kind::NoLanguage && !chooseLanguage(e)) return closing(e);
  SpellingText& t = textSpelling(e);
  if (!t.checker) return closing(e, t.why);
  const std::vector<UnknownAt> words = unknownWordsOf(e);
  if (words.empty()) return closing(e, {"No unknown words"});
  const size_t start = firstFromCursor(e, words);
  size_t at = start;
  for (;;) {
    const UnknownAt& word = words[at];
    const std::vector<Text> suggestions = suggestionsFor(e, word.word);
    const int items = static_cast<int>(suggestions.size()) + 2;
    goToWord(e, word, items);
    const MenuAnswer answer = askAbout(e, word, suggestions);
    if (answer.exit != MenuExit::Chosen) return closing(e);
    const size_t choice = static_cast<size_t>(answer.choice - 1);
    if (choice < suggestions.size()) {
      if (replaceWord(e, word, suggestions[choice])) return closing(e);
      continue;  // refused: the same word asked about again
    }
    if (choice == suggestions.size()) {
      acceptForSet(e, word.word);
      return closing(e);
    }
    at = (at + 1) % words.size();
    if (at == start) return closing(e, {"No more unknown words"});
  }
}

}  // namespace wordsets
