// The music-macro notation of the PC speaker ("o1c64", "O1A64P1P1", "p2p2"),
// parsed into notes with their pitch and length. Pure: sounding them is the
// backend's.
#pragma once

#include <string_view>
#include <vector>

namespace wordsets {

struct Note {
  double hertz;    // 0 for a rest
  double seconds;  // whole length, sounding part and articulation gap together
};

// Commands: A-G (with #, + or - and an optional length and dots), N n (note 0-84,
// 0 a rest), P n (rest), O n (octave 0-6), > and <, L n (length 1-64), T n
// (tempo 32-255 quarter notes a minute, 120 by default), MN ML MS MF MB
// (accepted; they do not change a note's whole length). Blanks are skipped,
// case does not matter. A malformed tune raises failure 5.
std::vector<Note> parseTune(std::string_view tune);

double tuneSeconds(const std::vector<Note>& notes);

}  // namespace wordsets
