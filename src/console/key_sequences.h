// What the escape sequences and single bytes of terminal input mean, as the
// key decoder (key_decoder.cc) asks: the PC keys they stand for, and how far
// a sequence's grammar reaches. The tables behind them stay in
// key_sequences.cc; only the decoder includes this header.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/key_bytes.h"
#include "console/key_decoder.h"
#include "console/pc_keys.h"

namespace console {

constexpr KeyBytes Function(int n, scan::Modifier m = scan::Modifier::None) {
  return Extended(scan::FunctionKey(n, m));
}

// The byte after ESC that opens a control string (DCS, OSC, APC, PM, SOS).
bool IsStringIntroducer(uint8_t b);

enum class Extent { Complete, Incomplete, Broken };
struct Scanned {
  Extent extent;
  int end;  // Complete: one past the final byte; Broken: the offending byte
};

// A CSI or SS3 sequence whose introducer is at intro (the byte after ESC).
Scanned ScanSequence(std::span<const uint8_t> in, int intro);

// A complete CSI or SS3 sequence from intro (the byte after its ESC) to end.
KeyBytes SequenceKey(std::span<const uint8_t> in, int intro, int end, KeyFamily family);

// The same key with Alt held, for ESC before a sequence.
KeyBytes WithAlt(KeyBytes key);

// Alt with one key byte, as a terminal sends it: ESC and the byte.
KeyBytes AltChord(uint8_t b);

// A key byte that came alone (below 0x80).
KeyBytes SingleByte(uint8_t b);

// Whether the bytes are a keypad key in application mode (ESC O and the key's
// letter, p to y for 0 to 9): the character on the key, whatever an entry
// calls it (its ka1 ... kc3 name the keypad's corners and centre, which the
// VT100's entry puts elsewhere than xterm's).
bool IsApplicationKeypadKey(std::string_view bytes);

// The key of a sequence that only this family sends, if it is one of them.
const KeyBytes* FindFamilyKey(std::string_view sequence, KeyFamily family);

}  // namespace console
