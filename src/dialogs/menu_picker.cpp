#include "dialogs/menu_picker.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/keys.h"
#include "text/numbers.h"
#include "dialogs/box.h"
#include "dialogs/message_box.h"
#include "dialogs/palette.h"

namespace wordsets {

namespace {

constexpr std::string_view kEmphasis = "\u00A0";  // code page 437's 255, in front of an item

int roundedHalf(double value) { return static_cast<int>(roundHalfEven(value)); }

// What one key did: the window is redrawn, nothing happens, the picker
// returns, or it starts again (after the help box).
enum class KeyEffect { Redraw, Ignore, Return, Restart };

// One run of the picker: the request, its box as laid out, and where the
// window and the highlight stand. Items are numbered from 1.
class Picker {
 public:
  explicit Picker(const MenuRequest& request)
      : request_(request), count_(static_cast<int>(request.items.size())), row_(request.highlightedRow) {
    layOut();
  }

  MenuAnswer run() {
    start(true);
    for (;;) {
      normalise();
      drawWindow();
      KeyEffect effect;
      do effect = actOn(waitForKey());
      while (effect == KeyEffect::Ignore);
      if (effect == KeyEffect::Return) break;
      if (effect == KeyEffect::Restart) start(false);
    }
    if (request_.clearAfter) clearBoxArea(box_);
    return answer_;
  }

 private:
  const std::string& item(int k) const { return request_.items[static_cast<size_t>(k - 1)]; }
  bool emphasised(int k) const { return item(k).starts_with(kEmphasis); }
  int itemLength(int k) const { return static_cast<int>(textLength(item(k))); }
  int lastStart() const { return count_ - box_.rows + 1; }

  void layOut() {
    BoxGeometry& b = box_;
    b = {.top = request_.placement.top, .left = 0, .width = request_.placement.width, .rows = request_.placement.rows};
    if (b.width == 0)
      for (int k = 1; k <= count_; ++k) b.width = std::max(b.width, itemLength(k));
    if (b.top == 0) b.top = 1;
    if (b.rows == 0) b.rows = 24;
    if (b.rows + b.top > 23) {
      b.top = 1;
      if (b.rows + b.top > 23) b.rows = 23 - b.top;
    }
    if (count_ < b.rows) b.rows = count_;
    scrolling_ = b.rows < count_;
    if (b.width < 5)
      for (int k = 1; k <= count_; ++k)
        if (itemLength(k) > b.width) b.width = itemLength(k) + 2;
    for (const std::string* text : {&request_.title, &request_.footer})
      if (static_cast<int>(textLength(*text)) + 2 > b.width) b.width = static_cast<int>(textLength(*text)) + 2;
    if (b.width > 68) b.width = 76 - request_.placement.left;
    if (b.width > 76) b.width = 76;
    b.left = request_.placement.left;
    // A narrow list placed far right would put its shadow beyond column 80:
    // move the box left until the shadow stands in column 80.
    if (b.left + b.width + 2 > 80) b.left = 78 - b.width;
  }

  void writeBorderText(const std::string& text, int row) {
    if (text.empty()) return;
    locate(row, roundedHalf(box_.left + 1 + (box_.width - static_cast<double>(textLength(text))) / 2));
    print(text);
  }

  // An item as the window shows it: without its emphasis mark, cut or padded
  // to the inner width.
  std::string shownItem(int k) const {
    std::string_view text = item(k);
    if (emphasised(k)) text.remove_prefix(kEmphasis.size());
    return padText(text, static_cast<size_t>(box_.width));
  }

  // The frame, the title and footer the first time only, the window from
  // the first item. The box keeps the geometry it was laid out with.
  void start(bool withBorderTexts) {
    previousThumbRow_ = 0;
    useColours(Palette::Box);
    drawBox(box_);
    if (withBorderTexts) {
      writeBorderText(request_.title, box_.top);
      writeBorderText(request_.footer, box_.top + box_.rows + 1);
    }
    firstVisible_ = 1;
    if (row_ < 1 || row_ > box_.rows) row_ = 1;
  }

  void normalise() {
    const bool wholeListVisible = box_.rows >= count_;
    if (row_ < 1) {
      if (wholeListVisible) {
        row_ = box_.rows;
      } else {
        row_ = 1;
        firstVisible_ = std::max(1, firstVisible_ - 1);
      }
    }
    if (row_ > box_.rows) {
      firstVisible_ = std::min(lastStart(), firstVisible_ + 1);
      row_ = wholeListVisible ? 1 : box_.rows;
    }
  }

  void drawWindow() {
    for (int r = 1; r <= box_.rows; ++r) {
      int k = firstVisible_ + r - 1;
      locate(box_.top + r, box_.left + 1);
      useColours(emphasised(k) ? Palette::MenuHighlight : Palette::Box);
      print(shownItem(k));
    }
    int highlighted = firstVisible_ + row_ - 1;
    locate(box_.top + row_, box_.left + 1);
    useColours(Palette::MenuHighlight);
    print(shownItem(highlighted));
    if (!scrolling_) return;
    const int column = box_.left + box_.width + 1;
    int thumbRow = box_.top + roundedHalf(static_cast<double>(highlighted) * box_.rows / count_);
    if (thumbRow == box_.top) ++thumbRow;
    if (previousThumbRow_ > 0) {
      locate(previousThumbRow_, column);
      print(kVertical);
    }
    locate(thumbRow, column, false);
    print(kScrollMark);
    previousThumbRow_ = thumbRow;
  }

  KeyEffect actOn(const std::string& k) {
    const int half = box_.rows / 2;
    if (k == key::Up) {
      --row_;
    } else if (k == key::Down) {
      ++row_;
    } else if (k == key::PgUp) {
      firstVisible_ = std::max(1, firstVisible_ - half);
    } else if (k == key::PgDn) {
      firstVisible_ = std::min(lastStart(), firstVisible_ + half);
    } else if (k == key::Home) {
      firstVisible_ = 1;
      row_ = 1;
    } else if (k == key::End) {
      firstVisible_ = lastStart();
      row_ = box_.rows;
    } else if (k == key::Left || k == key::Right) {
      answer_ = {MenuExit::Sideways, 1};
      return KeyEffect::Return;
    } else if (k == key::Esc) {
      answer_ = {MenuExit::Esc, row_};
      return KeyEffect::Return;
    } else if (k == key::Enter) {
      answer_ = {MenuExit::Chosen, firstVisible_ + row_ - 1};
      return KeyEffect::Return;
    } else if (k == key::F(1)) {
      showHelp();
      return KeyEffect::Restart;
    } else {
      return KeyEffect::Ignore;
    }
    return KeyEffect::Redraw;
  }

  const MenuRequest& request_;
  const int count_;            // items to show
  BoxGeometry box_;            // as laid out
  int row_;                    // the highlighted window row, 1 to box_.rows
  int firstVisible_ = 1;       // item on the window's first row
  bool scrolling_ = false;     // the list is longer than the window: scroll bar shown
  int previousThumbRow_ = 0;   // where the scroll-bar mark was last drawn; 0 = not yet
  MenuAnswer answer_;          // set by the key that ends the picker
};

}  // namespace

MenuAnswer pickFromMenu(const MenuRequest& request) {
  if (request.items.empty()) return {MenuExit::Esc, request.highlightedRow};  // nothing to pick
  return Picker(request).run();
}

}  // namespace wordsets
