// The bytes that bring a terminal up to date with the screen model, worked
// out without a terminal: given the terminal's capabilities and what it
// shows, an update appends to a buffer only the cells that changed, crosses
// each gap by the cheapest motion the capabilities offer (the planner,
// cursor_motion.h), and sends a colour only when it changes. The POSIX
// terminal fills the capabilities from terminfo (terminal_setup_posix.cc)
// and sends the buffer (terminal_posix.cc); tests fill them by hand and keep
// the bytes. Nothing here has state of its own: the writer's state is the
// TerminalOutput that each call is given.
//
// Rows and columns are 1-based here as in the screen model; the terminfo
// parameters, 0-based, are converted where they are expanded.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen.h"
#include "console/terminal_capabilities.h"

namespace console {

// What the terminal draws with now. Colours are PC colour numbers; -1 is
// the terminal's own default, which is never taken for black.
struct Pen {
  int Foreground = -1;
  int Background = -1;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
};

// Where the bytes of an update go: the POSIX terminal writes them to the
// terminal, tests keep them.
class OutputSink {
 public:
  // Takes all of the bytes (or drops them, when the terminal is gone).
  virtual void Send(std::string_view bytes) = 0;

 protected:
  ~OutputSink() = default;
};

// Room for the bytes of an update. When it is full, what it holds goes to
// the sink and it starts again empty; with no sink, further bytes are lost.
struct OutputBuffer {
  char* Data = nullptr;
  size_t Capacity = 0;
  size_t Length = 0;
  OutputSink* Sink = nullptr;

  // Sends what the buffer holds to the sink, and empties it.
  void Flush();
};

// Room for an update of the whole screen in changing colours: each cell's
// glyph (at most 3 bytes), a foreground and a background (5 bytes each in
// the ANSI palette) and a short motion. A larger update is sent in parts.
constexpr size_t UpdateRoom = ScreenRows * ScreenColumns * 16;

// The writer's settings and what it knows of the terminal.
struct TerminalOutput {
  SentCapabilities Terminal;  // what the writer sends for each capability
  MotionLengths Lengths;      // of the motions weighed so far
  bool Utf8 = true;           // false: glyphs beyond ASCII show as '?'

  int Rows = ScreenRows;  // the terminal's size
  int Columns = ScreenColumns;
  Screen Shown;             // what the terminal shows of the model's area
  bool ShownValid = false;  // false: its content is unknown, redraw it all
  int CursorRow = 0;        // 0: not known
  int CursorColumn = 0;
  Pen CurrentPen;
  bool PenKnown = false;
  unsigned BellsRung = 0;

  OutputBuffer* Buffer = nullptr;
};

// Prepares what the writer sends from the capabilities (their padding taken
// out, the palette and its colours: terminal_capabilities.h); the terminal
// is then taken as unknown.
void SetUpOutput(TerminalOutput& out, const TerminalCapabilities& caps, bool utf8);

// Appends the bytes that make the terminal show the model: its rows that fit
// the terminal, the bell if it rang since, and the cursor where the model has
// it. A terminal narrower than the model is the caller's to refuse.
void AppendUpdate(TerminalOutput& out, const Screen& model);

// Blanks the terminal and shows a request and the way out, one after the
// other, from its top left in the terminal's own colours, rows broken between
// words (a word longer than a row is cut). Where the rows cannot hold both,
// the way out comes first, on rows of its own, and the request follows as far
// as the rows go. What the terminal showed is then unknown.
void AppendNotice(TerminalOutput& out, std::string_view request, std::string_view wayOut);

// Appends raw bytes (a capability string, say).
void AppendBytes(TerminalOutput& out, std::string_view bytes);

// Appends the capability expanded with 1-based (row, column), as cup takes
// them.
void AppendCursorAddress(TerminalOutput& out, int row, int column);

// Forgets what the terminal shows, so the next update redraws it all (after
// a resize, a stop, or another program's output).
void ForgetShown(TerminalOutput& out);

}  // namespace console
