// The terminal type's capabilities as the update writer sends them: each
// string without its padding, the palette and its colour strings expanded
// once, and the expansions of the cursor motions, whose lengths are worked
// out once each and kept, because terminfo's formatter is slow and the
// motion planner weighs many motions for every move. Everything here that
// expands a capability calls tiparm; nothing else in the writer does.
//
// Parameters are terminfo's: 0-based rows and columns, and distances.
#pragma once

#include <cstddef>
#include <cstdint>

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

constexpr size_t ColourStringSize = 32;
// Room for the capability strings the writer sends; the longest set in
// terminfo's database takes under 1000 bytes.
constexpr size_t CapabilityTextSize = 1024;

// The strings the writer sends: the capabilities pointing into Text, their
// padding taken out, and the colour strings of the palette ("" for a
// colour whose string does not fit).
struct SentCapabilities {
  TerminalCapabilities Caps;
  Palette Colours = Palette::None;
  char ForegroundStrings[16][ColourStringSize] = {};
  char BackgroundStrings[8][ColourStringSize] = {};
  char Text[CapabilityTextSize];  // written as the strings are copied in
};

// Copies a capability string without its padding ("$<5>", "$<2*/>"): the
// delays that old terminals needed are sent as text by one that does not
// know them, and no terminal in use now needs them. At most room - 1 bytes
// are written, and a closing 0; returns the length, or -1 when it does not
// fit (nothing usable is written then).
int WithoutPadding(const char* capability, char* to, size_t room);

// Takes the padding out of the given capabilities, chooses the palette and
// expands its colours.
void PrepareCapabilities(SentCapabilities& sent, const TerminalCapabilities& given);

// The cursor motions that take one parameter.
enum class Motion : uint8_t { ColumnAddress, RowAddress, ParmRight, ParmLeft, ParmDown, ParmUp };
constexpr int MotionKinds = 6;

// A motion's expansion: nullptr where the terminal lacks the capability.
const char* ExpandMotion(const TerminalCapabilities& caps, Motion motion, int parameter);
const char* ExpandCursorAddress(const TerminalCapabilities& caps, int row, int column);

// The lengths of the motions' expansions within the screen model's area
// (distances up to a column beyond it), each worked out the first time it
// is asked for: 0 not yet, NoExpansion where there is none, else the
// length + 1, at most LongestKeptLength + 1.
struct MotionLengths {
  static constexpr uint8_t NoExpansion = 255;
  static constexpr int LongestKeptLength = 253;
  uint8_t ByParameter[MotionKinds][ScreenColumns + 1] = {};
  uint8_t CursorAddress[ScreenRows][ScreenColumns] = {};
};

// The length of an expansion: -1 where there is none; a length above
// LongestKeptLength counts as LongestKeptLength.
int MotionLength(MotionLengths& lengths, const TerminalCapabilities& caps, Motion motion,
                 int parameter);
int CursorAddressLength(MotionLengths& lengths, const TerminalCapabilities& caps, int row,
                        int column);

}  // namespace console
