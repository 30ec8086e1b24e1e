// The seam beneath the console: what a real terminal (or a test's scripted
// one) does for it. The console calls these and is never called back; keys
// travel up as the result of ReadInput, and drawing is a call of its own.
#pragma once

#include "console/key_queue.h"
#include "console/screen.h"

namespace console {

// What a ReadInput brought.
enum class InputEvent {
  None,    // nothing yet (only when not waiting)
  Keys,    // key bytes were added to the queue
  Redraw,  // the terminal needs the screen again (a resize, a continue after a stop)
  Break,   // Ctrl-C, a break signal, or the terminal went away
  // Esc while the window is too small and a notice hides the screen: the
  // operator asks to leave. Every other key typed there is dropped.
  LeaveAsked,
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Checks that the terminal can be taken over and makes ready to. On
  // failure, returns a sentence saying why. The terminal itself is taken
  // (its modes, its screen) at the first Present or ReadInput, so that a
  // run that ends before either leaves it untouched.
  virtual const char* Open() = 0;
  // Gives the terminal back as it was; does nothing when not open.
  virtual void Close() = 0;
  // Brings the terminal up to date with the model.
  virtual void Present(const Screen& screen) = 0;
  // Decodes keys that the terminal has delivered into keys, while it has
  // room for a whole key. With wait, first sleeps until one of the events
  // happens. The console asks with wait only once a read without it found
  // nothing and it has shown the screen, so keys typed ahead are read with
  // no drawing in between; after Redraw it calls Present, then ReadInput
  // without wait for what came with the event.
  virtual InputEvent ReadInput(KeyQueue& keys, bool wait) = 0;
};

}  // namespace console
