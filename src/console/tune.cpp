/*
 * Parses a PC-speaker music-macro string into notes, one command letter at a time. Octave, default
 * length and tempo are kept as state that later notes use. A note's seconds come from its length
 * and the current tempo, lengthened by any dots. Its pitch comes from a note number from 1 to 84,
 * turned into hertz. An unknown command or an out-of-range number fails with kIllegalFunctionCall.
 */
#include "console/tune.h"

#include <algorithm>
#include <cctype>

#include "text/failure.h"

namespace wordsets {

namespace {

// Note 1 is C of octave 0; octave 3 begins at middle C (261.63 Hz). Each
// semitone is the twelfth root of 2 above the one before.
double noteHertz(int note) {
  static constexpr double kOctaveZero[12] = {32.7032, 34.6478, 36.7081, 38.8909, 41.2034, 43.6535,
                                             46.2493, 48.9994, 51.9131, 55.0000, 58.2705, 61.7354};
  // Note 49 gives index 0 and octave 4, so 32.7032 doubled four times is about 523.25 Hz.
  double hertz = kOctaveZero[(note - 1) % 12];
  for (int octave = (note - 1) / 12; octave > 0; --octave) hertz *= 2;
  return hertz;
}

class TuneParser {
 public:
  explicit TuneParser(std::string_view text) : text_(text) {}

  // Each pass skips blanks and semicolons, then takes one command letter in upper case; the
  // command reads its own arguments.
  std::vector<Note> parse() {
    while (skipBlanks(), pos_ < text_.size()) command(upper(text_[pos_++]));
    return notes_;
  }

 private:
  static char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

  void skipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == ';')) ++pos_;
  }

  // An optional decimal number; -1 when none follows.
  int number() {
    skipBlanks();
    if (pos_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_]))) return -1;
    long value = 0;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
      value = value * 10 + (text_[pos_++] - '0');
      // Checked at each digit, so a long digit string fails before the value can overflow.
      if (value > 32767) fail(kIllegalFunctionCall);
    }
    return static_cast<int>(value);
  }

  int numberIn(int low, int high) {
    int n = number();
    if (n < low || n > high) fail(kIllegalFunctionCall);
    return n;
  }

  // Each dot adds half of what the dot before it added: a 0.5 s note with two dots lasts 0.5 +
  // 0.25 + 0.125 = 0.875 s. Dots must follow at once, since no blanks are skipped.
  double dotted(double seconds) {
    double add = seconds / 2;
    while (pos_ < text_.size() && text_[pos_] == '.') {
      seconds += add;
      add /= 2;
      ++pos_;
    }
    return seconds;
  }

  // At tempo 120, length 4 gives 4/4*60/120 = 0.5 s and length 8 gives 0.25 s.
  double lengthSeconds(int length) const { return 4.0 / length * 60.0 / tempo_; }

  void play(int note, int length) {
    double seconds = dotted(lengthSeconds(length));
    notes_.push_back(Note{note == 0 ? 0.0 : noteHertz(note), seconds});
  }

  void command(char c) {
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (c >= 'A' && c <= 'G') {
      // In octave 4, C is 4*12+0+1 = 49 and A is 58; a sharp or a flat moves the note one step.
      int note = octave_ * 12 + kSemitone[c - 'A'] + 1;
      if (pos_ < text_.size() && (text_[pos_] == '#' || text_[pos_] == '+'))
        ++note, ++pos_;
      else if (pos_ < text_.size() && text_[pos_] == '-')
        --note, ++pos_;
      int length = number();
      if (length == -1) length = length_;
      if (length < 1 || length > 64) fail(kIllegalFunctionCall);
      // A sharp or flat can step outside 1..84 (C- in octave 0 gives 0, B# in octave 6 gives 85),
      // so the note is clamped and does not fail.
      play(std::max(1, std::min(84, note)), length);
      return;
    }
    switch (c) {
      // N 0 is a rest. N uses the current default length, and dots after it still lengthen it
      // through play.
      case 'N': play(numberIn(0, 84), length_); return;
      case 'P': play(0, numberIn(1, 64)); return;
      case 'O': octave_ = numberIn(0, 6); return;
      case 'L': length_ = numberIn(1, 64); return;
      case 'T': tempo_ = numberIn(32, 255); return;
      // > and < stop at octaves 6 and 0 without failing.
      case '>': octave_ = std::min(6, octave_ + 1); return;
      case '<': octave_ = std::max(0, octave_ - 1); return;
      case 'M':
        // M needs N, L, S, F or B straight after it. The letter is consumed and changes nothing.
        if (pos_ < text_.size() && std::string_view("NLSFB").find(upper(text_[pos_])) != std::string_view::npos) {
          ++pos_;
          return;
        }
        break;
      default: break;
    }
    fail(kIllegalFunctionCall);
  }

  std::string_view text_;
  size_t pos_ = 0;
  int octave_ = 4, length_ = 4, tempo_ = 120;
  std::vector<Note> notes_;
};

}  // namespace

std::vector<Note> parseTune(std::string_view tune) { return TuneParser(tune).parse(); }

double tuneSeconds(const std::vector<Note>& notes) {
  double total = 0;
  for (const Note& n : notes) total += n.seconds;
  return total;
}

}  // namespace wordsets
