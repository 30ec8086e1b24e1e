// The key decoder: the state machine over the input, with the terminal
// type's key strings and the Esc timing; what each sequence and byte means
// is key_sequences.cc's. Index 0 of the input is the first byte not yet
// decoded.
#include "console/key_decoder.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "console/key_sequences.h"
#include "console/pc_keys.h"
#include "text/code_page.h"
#include "text/utf8.h"

namespace console {

namespace {

constexpr uint8_t Esc = 0x1B;
constexpr uint8_t Bel = 0x07;
constexpr uint8_t Can = 0x18;
constexpr uint8_t Sub = 0x1A;
constexpr int MetaZero = 0xB0;  // '0' with the high bit set: the 8-bit meta Alt+0

// The entry capabilities, in the order the terminal back-end fetches them.
constexpr EntryCapability EntryCapabilityTable[] = {
    {"kf1", Function(1)},
    {"kf2", Function(2)},
    {"kf3", Function(3)},
    {"kf4", Function(4)},
    {"kf5", Function(5)},
    {"kf6", Function(6)},
    {"kf7", Function(7)},
    {"kf8", Function(8)},
    {"kf9", Function(9)},
    {"kf10", Function(10)},
    {"kf11", Function(11)},
    {"kf12", Function(12)},
    {"kcuu1", Extended(scan::Up)},
    {"kcud1", Extended(scan::Down)},
    {"kcub1", Extended(scan::Left)},
    {"kcuf1", Extended(scan::Right)},
    {"khome", Extended(scan::Home)},
    {"kend", Extended(scan::End)},
    {"kich1", Extended(scan::Insert)},
    {"kdch1", Extended(scan::Delete)},
    {"kpp", Extended(scan::PageUp)},
    {"knp", Extended(scan::PageDown)},
    {"kb2", Extended(scan::Centre)},
    {"kcbt", Extended(scan::ShiftTab)},
    {"kent", Ordinary(key::Enter)},
    {"ka1", Extended(scan::Home)},
    {"ka3", Extended(scan::PageUp)},
    {"kc1", Extended(scan::End)},
    {"kc3", Extended(scan::PageDown)},
};

// The terminal type's own key for exactly these bytes, if it has one.
const EntryKey* FindInEntry(std::span<const uint8_t> bytes, const DecoderSettings& settings) {
  std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  for (const auto& e : settings.Entry)
    if (e.Sequence != nullptr && s == e.Sequence) return &e;
  return nullptr;
}

struct Decoder {
  DecoderState& state;
  std::span<const uint8_t> in;
  std::span<const KeyTime> at;
  KeyTime now;
  const DecoderSettings& settings;

  int size() const { return static_cast<int>(in.size()); }

  DecodedKey Take(int count, KeyBytes key) const { return {count, key, {}}; }
  DecodedKey WaitUntil(KeyTime when) const {
    return {0, NoKey, when > now ? when - now : KeyTime{1}};
  }
  bool Waited(KeyTime since, KeyTime wait) const { return now - since >= wait; }

  // A complete sequence of the given extent: the entry's meaning first,
  // then the family's.
  DecodedKey Sequence(int end, KeyBytes builtIn) const {
    std::span<const uint8_t> bytes = in.first(static_cast<size_t>(end));
    std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A digit typed on the keypad is a digit, also where the entry names
    // the key (PuTTY and xterm put the keypad in application mode with the
    // rest of the keys).
    if (IsApplicationKeypadKey(s)) return Take(end, builtIn);
    if (const EntryKey* e = FindInEntry(bytes, settings)) return Take(end, e->Key);
    if (const KeyBytes* k = FindFamilyKey(s, settings.Family)) return Take(end, *k);
    return Take(end, builtIn);
  }

  DecodedKey LoneEsc() const {
    state.AfterLoneEsc = true;
    state.LoneEscTime = at[0];
    return Take(1, Ordinary(key::Esc));
  }

  DecodedKey InString() const {
    for (int i = 0; i < size(); ++i) {
      uint8_t b = in[i];
      if (b == Bel || b == Can || b == Sub) {
        state.InString = false;
        return Take(i + 1, NoKey);
      }
      if (b != Esc) continue;
      if (i + 1 < size()) {
        state.InString = false;
        return Take(in[i + 1] == '\\' ? i + 2 : i, NoKey);
      }
      if (i > 0) break;
      // An ESC that may begin the string terminator.
      if (!Waited(at[0], SequenceWait)) return WaitUntil(at[0] + SequenceWait);
      state.InString = false;
      return Escape();
    }
    int taken = size() - (in[size() - 1] == Esc ? 1 : 0);
    state.StringByteTime = at[taken - 1];
    return Take(taken, NoKey);
  }

  // The input starts with ESC.
  DecodedKey Escape() const {
    if (size() == 1) {
      if (Waited(at[0], settings.EscapeDelay)) return LoneEsc();
      return WaitUntil(at[0] + settings.EscapeDelay);
    }
    if (at[1] - at[0] > settings.EscapeDelay) return LoneEsc();
    uint8_t b = in[1];
    if (b == '[' || b == 'O') return EscapeSequence(1, false);
    if (b == Esc) {
      if (size() == 2) {
        if (Waited(at[1], SequenceWait)) return Take(1, Ordinary(key::Esc));
        return WaitUntil(at[1] + SequenceWait);
      }
      if (in[2] == '[' || in[2] == 'O') return EscapeSequence(2, true);
      return Take(1, Ordinary(key::Esc));
    }
    if (IsStringIntroducer(b)) {
      if (size() == 2 && !Waited(at[1], settings.EscapeDelay))
        return WaitUntil(at[1] + settings.EscapeDelay);
      if (size() == 2 || at[2] - at[1] > settings.EscapeDelay) return Sequence(2, AltChord(b));
      state.InString = true;
      state.StringByteTime = at[1];
      return Take(2, NoKey);
    }
    return Sequence(2, AltChord(b));
  }

  // A CSI or SS3 sequence whose introducer is at intro, Alt held when alt.
  DecodedKey EscapeSequence(int intro, bool alt) const {
    Scanned s = ScanSequence(in, intro);
    switch (s.extent) {
      case Extent::Complete: {
        KeyBytes k = SequenceKey(in, intro, s.end, settings.Family);
        return Sequence(s.end, alt ? WithAlt(k) : k);
      }
      case Extent::Incomplete: {
        KeyTime last = at[size() - 1];
        if (!Waited(last, SequenceWait)) return WaitUntil(last + SequenceWait);
        // Nothing more came: ESC [ or ESC O alone was Alt with that key.
        if (!alt && size() == 2) return Take(2, AltChord(in[1]));
        return Take(size(), UnknownKey);
      }
      case Extent::Broken:
        break;
    }
    return Take(s.end, UnknownKey);
  }

  // The tail of a sequence whose Esc was already taken alone, if the whole
  // tail came at once: how many bytes it has, or 0.
  int LateTail() const {
    if (in[0] != '[' && in[0] != 'O') return 0;
    if (at[0] - state.LoneEscTime > settings.EscapeDelay + SequenceWait) return 0;
    Scanned s = ScanSequence(in, 0);
    if (s.extent != Extent::Complete) return 0;
    for (int i = 1; i < s.end; ++i)
      if (at[i] != at[0]) return 0;
    return s.end;
  }

  // One typed character: a byte below 0x80 as its key, or a UTF-8 character
  // as the code page byte of its glyph. An 8-bit meta digit without a glyph
  // is Alt with the digit.
  DecodedKey TypedCharacter() const {
    uint8_t b = in[0];
    if (b < 0x80) return Take(1, SingleByte(b));
    if (!settings.Utf8) {
      if (b >= MetaZero && b <= MetaZero + 9)
        return Take(1, Extended(scan::AltDigit(b - MetaZero)));
      return Take(1, NoKey);  // not a character here: dropped alone
    }
    text::DecodedUtf8 c = text::DecodeUtf8({reinterpret_cast<const char*>(in.data()), in.size()});
    if (c.Status == text::Utf8Status::Invalid) return Take(1, NoKey);
    if (c.Status == text::Utf8Status::Incomplete) {
      KeyTime last = at[size() - 1];
      if (!Waited(last, SequenceWait)) return WaitUntil(last + SequenceWait);
      return Take(1, NoKey);
    }
    // Only the upper half of the code page is typed as glyphs: the pictures
    // it shows for the control codes and DEL (U+263A for byte 1, U+2302 for
    // 127) are no keys, so typing them gives nothing.
    std::optional<uint8_t> byte = text::ByteForGlyph(c.Character);
    bool upperHalf = byte && *byte >= 0x80;
    if (upperHalf) return Take(c.Length, Ordinary(*byte));
    if (c.Character >= MetaZero && c.Character <= MetaZero + 9)
      return Take(c.Length, Extended(scan::AltDigit(static_cast<int>(c.Character) - MetaZero)));
    return Take(c.Length, NoKey);
  }

  DecodedKey Decode() const {
    if (state.InString) {
      if (at[0] - state.StringByteTime > SequenceWait) {
        state.InString = false;  // its end never came
      } else {
        return InString();
      }
    }
    bool afterLoneEsc = state.AfterLoneEsc;
    state.AfterLoneEsc = false;
    DecodedKey d;
    if (in[0] == Esc) {
      d = Escape();
    } else if (int tail = afterLoneEsc ? LateTail() : 0; tail > 0) {
      d = Take(tail, NoKey);
    } else {
      d = TypedCharacter();
    }
    if (d.Consumed == 0) state.AfterLoneEsc = afterLoneEsc;
    return d;
  }
};

}  // namespace

std::span<const EntryCapability> EntryCapabilities() {
  return EntryCapabilityTable;
}

DecodedKey DecodeKey(DecoderState& state, std::span<const uint8_t> bytes,
                     std::span<const KeyTime> arrived, KeyTime now,
                     const DecoderSettings& settings) {
  return Decoder{state, bytes, arrived, now, settings}.Decode();
}

int MetaDigit(Key key) {
  if (key.IsScanCode()) {
    for (int digit = 0; digit <= 9; ++digit)
      if (key.Code() == scan::AltDigit(digit)) return digit;
    return -1;
  }
  if (key.Code() < 0x80) return -1;
  for (int digit = 0; digit <= 9; ++digit)
    if (text::ByteForGlyph(static_cast<char32_t>(MetaZero + digit)) == key.Code()) return digit;
  return -1;
}

KeyTime EscapeDelayFrom(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == 0) return DefaultEscapeDelay;
  char* end = nullptr;
  long ms = std::strtol(escdelay, &end, 10);
  if (*end != 0 || ms < 0 || ms > 10000) return DefaultEscapeDelay;
  return std::chrono::milliseconds(ms);
}

}  // namespace console
