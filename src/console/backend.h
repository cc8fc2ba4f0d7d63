// What lies below the console operations: the real terminal or, in tests, a
// script of keys. The Screen is the truth; a backend only shows it.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"
#include "console/tune.h"

namespace wordsets {

class Backend {
 public:
  virtual ~Backend() = default;

  // The next key text, or "" when the wait was interrupted (a resize, a
  // signal). A terminal shows the screen before it waits, never otherwise, so
  // a burst of keys is answered with one update.
  virtual std::string readKey(const Screen& screen) = 0;

  // Sounds the notes and returns when their time is over. Keys typed
  // meanwhile stay queued.
  virtual void playTune(const Screen& screen, const std::vector<Note>& notes) = 0;

  // Shows the screen now (before the program ends).
  virtual void present(const Screen& screen) = 0;
};

}  // namespace wordsets
