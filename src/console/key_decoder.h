// Turns what a terminal sends into the PC keys of pc_keys.h: one pure
// function of the bytes that have come in, the times they came, and the
// terminal type's own key strings. Times are on a monotonic clock.
//
// Every escape sequence is taken whole by its grammar (CSI, SS3, ESC before
// a sequence for Alt, control strings), whatever TERM says; the tables of
// key_sequences.cc give the sequences of the common terminal families their
// meaning; where families disagree, the terminfo entry's strings come
// first, then the family of TERM (KeyFamily). What no table names is a key
// with no action (scan::Unknown), never a stray Esc.
//
// The waiting rule: an Esc with nothing behind it is taken alone once
// EscapeDelay has passed since it came. Once the byte after it shows that a
// sequence has begun ("[", "O", a second Esc), the rest of it is awaited for
// SequenceWait after its last byte, so a sequence split by a slow link stays
// whole. And when the tail of a sequence ("[18~") arrives in one piece
// within SequenceWait of an Esc that was already taken alone, that tail is
// dropped instead of being read as typed text.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include "console/pc_keys.h"

namespace console {

using KeyTime = std::chrono::microseconds;

constexpr KeyTime DefaultEscapeDelay = std::chrono::milliseconds(80);
constexpr KeyTime SequenceWait = std::chrono::milliseconds(500);

// One PC key: one byte for an ordinary key, two for an extended one.
struct KeyBytes {
  uint8_t Bytes[2] = {0, 0};
  int Count = 0;  // 0: nothing for the editor
  friend bool operator==(const KeyBytes&, const KeyBytes&) = default;
};

// A key string of the terminal type's entry, with the key it names.
struct EntryKey {
  const char* Sequence;  // nullptr when the entry has none
  KeyBytes Key;
};

// The terminfo capabilities the decoder takes from the entry (kf1 ... kf12,
// kcuu1, khome, ...), each with the key it names, in a fixed order.
struct EntryCapability {
  const char* Name;
  KeyBytes Key;
};
std::span<const EntryCapability> EntryCapabilities();

// The families of terminals whose key sequences clash: where a sequence is
// one key in one family and another key (or none) in another, TERM's family
// decides, after the terminfo entry's own strings.
enum class KeyFamily {
  // xterm and what calls itself xterm. PuTTY, which says TERM=xterm, sends
  // the SCO function keys (CSI M to CSI X, ...) in its SCO mode, so they are
  // F-keys here.
  Xterm,
  Sco,    // the SCO console types: the SCO function keys are theirs
  St,     // st, which sends CSI P for Delete and CSI 4 h for Insert
  Other,  // the rest: the SCO function keys are no keys
};

// The family of a terminal type (TERM); Xterm when there is none.
KeyFamily KeyFamilyOf(const char* term);

struct DecoderSettings {
  std::span<const EntryKey> Entry;  // the terminal type's key strings
  bool Utf8 = true;                 // the locale's character set; otherwise ASCII
  KeyTime EscapeDelay = DefaultEscapeDelay;
  KeyFamily Family = KeyFamily::Xterm;
};

// What the decoder remembers between calls.
struct DecoderState {
  bool InString = false;  // inside a control string (OSC, DCS, APC, PM, SOS)
  KeyTime StringByteTime{};
  bool AfterLoneEsc = false;  // the last thing taken was an Esc alone, by time
  KeyTime LoneEscTime{};
};

struct DecodedKey {
  int Consumed = 0;  // bytes taken from the front; 0: not decided yet
  KeyBytes Key;      // what they mean; may be nothing
  KeyTime Wait{};    // when not decided: ask again after this long, or when more bytes come
};

// Decodes the first key of bytes (not empty), which came at the times in
// arrived (one per byte), at the time now.
DecodedKey DecodeKey(DecoderState& state, std::span<const uint8_t> bytes,
                     std::span<const KeyTime> arrived, KeyTime now,
                     const DecoderSettings& settings);

// Alt+digit in the 8-bit meta form that xterm sends by default: the digit
// with its high bit set, U+00B0 to U+00B9 in a UTF-8 locale and those bytes
// in a single-byte one. The decoder hands each on as what it is in typed
// text: the code page byte of its glyph where the code page has one in its
// upper half (°, ±, ², µ, ·), otherwise the PC's Alt+digit key, which
// typed text drops. MetaDigit gives the digit of either, for where keys are
// commands and not text; -1 for any other key.
int MetaDigit(Key key);

// The escape delay from the ESCDELAY variable (milliseconds), or the default.
KeyTime EscapeDelayFrom(const char* escdelay);

}  // namespace console
