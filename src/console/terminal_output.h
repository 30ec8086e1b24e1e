// The bytes that bring a terminal up to date with the screen model, worked
// out without a terminal: given the terminal's capabilities and what it
// shows, an update appends to a buffer only the cells that changed, crosses
// each gap by the cheapest motion the capabilities offer, and sends a colour
// only when it changes. The POSIX terminal fills the capabilities from
// terminfo (terminal_setup_posix.cc) and writes the buffer out
// (terminal_posix.cc); tests fill them by hand. Nothing here has state of
// its own: the writer's state is the TerminalOutput that each call is given.
//
// Rows and columns are 1-based here as in the screen model; the terminfo
// parameters, 0-based, are converted where they are expanded (tiparm).
#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen.h"

namespace console {

// Terminfo capabilities by their terminfo meaning; nullptr where the
// terminal lacks one.
struct TerminalCapabilities {
  const char* CursorAddress = nullptr;      // cup: row, column
  const char* ColumnAddress = nullptr;      // hpa
  const char* RowAddress = nullptr;         // vpa
  const char* CursorRight = nullptr;        // cuf1
  const char* CursorLeft = nullptr;         // cub1
  const char* CursorDown = nullptr;         // cud1
  const char* CursorUp = nullptr;           // cuu1
  const char* ParmRight = nullptr;          // cuf
  const char* ParmLeft = nullptr;           // cub
  const char* ParmDown = nullptr;           // cud
  const char* ParmUp = nullptr;             // cuu
  const char* CarriageReturn = nullptr;     // cr
  const char* Home = nullptr;               // home
  const char* ClearScreen = nullptr;        // clear: blank all, cursor home
  const char* ExitAttributes = nullptr;     // sgr0
  const char* Bold = nullptr;               // bold
  const char* Blink = nullptr;              // blink
  const char* Reverse = nullptr;            // rev
  const char* Bell = nullptr;               // bel
  const char* SetAnsiForeground = nullptr;  // setaf: ANSI colour order
  const char* SetAnsiBackground = nullptr;  // setab
  const char* SetForeground = nullptr;      // setf: the PC's colour order
  const char* SetBackground = nullptr;      // setb
  int Colours = 0;                          // colors
  bool AutoMargins = false;                 // am: writing the last column wraps
  bool NewlineGlitch = false;               // xenl: ... but only at the next character
  bool BackColourErase = false;             // bce: clear fills in the current background
  bool MoveInStandout = false;              // msgr: moving keeps attributes harmless
};

// How the PC's 16 colours reach the terminal.
enum class Palette {
  None,     // no colours: bright is bold, a background other than black reverse
  Eight,    // 8 colours: bright foregrounds are bold
  Sixteen,  // 16 or more: every PC colour has its own
};

// What the terminal draws with now. Colours are PC colour numbers; -1 is
// the terminal's own default, which is never taken for black.
struct Pen {
  int Foreground = -1;
  int Background = -1;
  bool Bold = false;
  bool Blink = false;
  bool Reverse = false;
};

// Room for the bytes of an update. When it is full, Flush is called to send
// what it holds (and must empty it); with no Flush, further bytes are lost.
// Owner is left to Flush, to find the terminal that the bytes are for.
struct OutputBuffer {
  char* Data = nullptr;
  size_t Capacity = 0;
  size_t Length = 0;
  void (*Flush)(OutputBuffer&) = nullptr;
  void* Owner = nullptr;
};

constexpr size_t ColourStringSize = 32;

// The writer's settings and what it knows of the terminal.
struct TerminalOutput {
  TerminalCapabilities Caps;
  bool Utf8 = true;  // false: glyphs beyond ASCII show as '?'
  Palette Colours = Palette::None;
  char ForegroundStrings[16][ColourStringSize] = {};
  char BackgroundStrings[8][ColourStringSize] = {};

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

  // The capabilities' strings as Caps points to them: the given ones with
  // their padding taken out.
  char CapabilityText[2048] = {};
};

// Copies a capability string without its padding ("$<5>", "$<2*/>"): the
// delays that old terminals needed are sent as text by one that does not
// know them, and no terminal in use now needs them. At most room - 1 bytes
// are written, and a closing 0; returns the length, or -1 when it does not
// fit (nothing usable is written then).
int WithoutPadding(const char* capability, char* to, size_t room);

// Chooses the palette and prepares the colour strings from the
// capabilities, their padding taken out; the terminal is then taken as
// unknown.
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
