// What lies below the console operations: the real terminal or, in tests, a
// script of keys. The Screen is the truth; a backend only shows it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "console/screen.h"
#include "console/tune.h"

namespace wordsets {

// The backend's clock: the real steady clock, or in tests one they move.
using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

class Backend {
 public:
  virtual ~Backend() = default;

  // The next key text, or "" when the wait was interrupted (a resize, a
  // signal) or `until` came first; with no deadline the wait has no timeout.
  // A terminal shows the screen before it waits, never otherwise, so a burst
  // of keys is answered with one update. Before it stops for job control it
  // runs the console's due work (runIdleWorkNow).
  virtual std::string readKey(const Screen& screen, Deadline until) = 0;

  virtual Clock::time_point now() const { return Clock::now(); }

  // Sounds the notes and returns when their time is over. Keys typed
  // meanwhile stay queued.
  virtual void playTune(const Screen& screen, const std::vector<Note>& notes) = 0;

  // Shows the screen now (before the program ends).
  virtual void present(const Screen& screen) = 0;
};

}  // namespace wordsets
