// What the bytes of terminal input mean: the fixed tables of the common
// terminal families, the escape sequence scanner, and the keys of a whole
// sequence, of Alt with a key byte and of a byte alone. A sequence's
// "extent" is how many bytes its grammar covers.
//
// Escape sequence grammar (ECMA-48, with the terminals' own forms):
//   CSI  ESC [ parameters 0x30-0x3F, intermediates 0x20-0x2F, final 0x40-0x7E
//        (the Linux console's ESC [ [ letter; rxvt's ESC [ n $ with $ final)
//   SS3  ESC O parameters final (Konsole sends ESC O 2 P)
//   Alt  ESC before a CSI or SS3 sequence, or before one key byte
//   strings  ESC P, ESC ], ESC _, ESC ^, ESC X ... up to BEL or ESC \.
#include "console/key_sequences.h"

#include <cstring>
#include <string_view>

#include "console/pc_keys.h"

namespace console {

namespace {

using scan::Modifier;

constexpr uint8_t Del = 0x7F;
constexpr int MaxSequenceLength = 64;  // longer, and it is taken as far as it goes

// A key before its modifiers: a function key, a key with a scan code, or a
// character (the keypad's in application mode).
struct BaseKey {
  int function = 0;  // 1 to 12
  uint8_t scanCode = 0;
  uint8_t character = 0;
  bool known() const { return function != 0 || scanCode != 0 || character != 0; }
};
constexpr BaseKey BaseFunction(int n) {
  return {n, 0, 0};
}
constexpr BaseKey BaseScanCode(uint8_t code) {
  return {0, code, 0};
}
constexpr BaseKey BaseCharacter(uint8_t c) {
  return {0, 0, c};
}

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4 (Meta 8).
constexpr int NoModifiers = 1, ShiftCode = 2, AltCode = 3, CtrlCode = 5;

struct CtrlNavigation {
  uint8_t plain, ctrl;
};
constexpr CtrlNavigation CtrlNavigationKeys[] = {
    {scan::Left, scan::CtrlLeft},     {scan::Right, scan::CtrlRight},
    {scan::Home, scan::CtrlHome},     {scan::End, scan::CtrlEnd},
    {scan::PageUp, scan::CtrlPageUp}, {scan::PageDown, scan::CtrlPageDown},
};

// The PC key for a base key with xterm's modifier code; a PC keyboard has
// codes for Shift, Ctrl and Alt with a function key and for Ctrl with some
// of the editing keys, and none for the rest.
KeyBytes WithModifiers(BaseKey base, int modifiers) {
  if (!base.known()) return UnknownKey;
  if (modifiers == NoModifiers) {
    if (base.function) return Function(base.function);
    if (base.scanCode) return Extended(base.scanCode);
    return Ordinary(base.character);
  }
  if (base.function) {
    switch (modifiers) {
      case ShiftCode:
        return Function(base.function, Modifier::Shift);
      case CtrlCode:
        return Function(base.function, Modifier::Ctrl);
      case AltCode:
        return Function(base.function, Modifier::Alt);
      default:
        return UnknownKey;
    }
  }
  if (base.scanCode && modifiers == CtrlCode) {
    for (const auto& k : CtrlNavigationKeys)
      if (k.plain == base.scanCode) return Extended(k.ctrl);
  }
  return UnknownKey;
}

// ESC [ n ~, the VT220 numbering that xterm, rxvt, PuTTY, the Linux console,
// screen and tmux share. F13 to F20 (25 to 34) are what PuTTY, rxvt and the
// Linux console send for Shift+F3 to Shift+F10 (macOS Terminal sends them for
// Shift+F5 to Shift+F12, a disagreement no entry settles).
struct TildeKey {
  int number;
  BaseKey base;
  bool shifted;  // F13 to F20
};
constexpr TildeKey TildeKeys[] = {
    {1, BaseScanCode(scan::Home), false},
    {2, BaseScanCode(scan::Insert), false},
    {3, BaseScanCode(scan::Delete), false},
    {4, BaseScanCode(scan::End), false},
    {5, BaseScanCode(scan::PageUp), false},
    {6, BaseScanCode(scan::PageDown), false},
    {7, BaseScanCode(scan::Home), false},
    {8, BaseScanCode(scan::End), false},
    {11, BaseFunction(1), false},
    {12, BaseFunction(2), false},
    {13, BaseFunction(3), false},
    {14, BaseFunction(4), false},
    {15, BaseFunction(5), false},
    {17, BaseFunction(6), false},
    {18, BaseFunction(7), false},
    {19, BaseFunction(8), false},
    {20, BaseFunction(9), false},
    {21, BaseFunction(10), false},
    {23, BaseFunction(11), false},
    {24, BaseFunction(12), false},
    {25, BaseFunction(3), true},
    {26, BaseFunction(4), true},
    {28, BaseFunction(5), true},
    {29, BaseFunction(6), true},
    {31, BaseFunction(7), true},
    {32, BaseFunction(8), true},
    {33, BaseFunction(9), true},
    {34, BaseFunction(10), true},
};

// Final letters of CSI and SS3 with no parameter or xterm's "1;m".
struct LetterKey {
  char final;
  BaseKey base;
};
constexpr LetterKey CursorLetters[] = {
    {'A', BaseScanCode(scan::Up)},
    {'B', BaseScanCode(scan::Down)},
    {'C', BaseScanCode(scan::Right)},
    {'D', BaseScanCode(scan::Left)},
    {'H', BaseScanCode(scan::Home)},
    {'F', BaseScanCode(scan::End)},
    {'E', BaseScanCode(scan::Centre)},
    {'P', BaseFunction(1)},
    {'Q', BaseFunction(2)},
    {'R', BaseFunction(3)},
    {'S', BaseFunction(4)},
};
// CSI letters with no parameter that are not cursor keys: the SCO function
// keys of PuTTY (F1 to F12 on M to X, Shift on Y to j, Ctrl on k to v) and
// the SCO editing keys. CSI O (SCO F3) and CSI I (SCO Page Up) are read as
// the focus reports they also are, and so as nothing, unless the terminal
// type's entry names them; CSI Z is Shift+Tab everywhere else. The function
// keys are keys only in the families that send them (ScoFunctionKeys).
constexpr LetterKey ScoLetters[] = {
    {'M', BaseFunction(1)},
    {'N', BaseFunction(2)},
    {'P', BaseFunction(4)},
    {'Q', BaseFunction(5)},
    {'R', BaseFunction(6)},
    {'S', BaseFunction(7)},
    {'T', BaseFunction(8)},
    {'U', BaseFunction(9)},
    {'V', BaseFunction(10)},
    {'W', BaseFunction(11)},
    {'X', BaseFunction(12)},
    {'G', BaseScanCode(scan::Centre)},
    {'L', BaseScanCode(scan::Insert)},
    {'Z', BaseScanCode(scan::ShiftTab)},
};
constexpr const char* ScoShifted = "YZabcdefghij";  // a to d are rxvt's Shift+cursor keys
constexpr const char* ScoCtrl = "klmnopqrstuv";
// SS3 finals beside the cursor letters: PuTTY's VT100+ F5 to F12 and the
// keypad in application mode.
constexpr const char* Vt100PlusFinals = "TUVWXYZ[";  // F5 to F12
constexpr const char* KeypadFinals = "jklmnopqrstuvwxy";
constexpr const char* KeypadCharacters = "*+,-./0123456789";

// Sequences that only one family sends, with the key they are there; in any
// other family they are what the tables below make of them.
struct FamilyKey {
  KeyFamily Family;
  const char* Sequence;
  KeyBytes Key;
};
constexpr FamilyKey FamilyKeys[] = {
    // st with the keypad in normal mode (its Delete would otherwise be the
    // SCO F4).
    {KeyFamily::St, "\x1b[P", Extended(scan::Delete)},
    {KeyFamily::St, "\x1b[4h", Extended(scan::Insert)},
    {KeyFamily::St, "\x1b[4~", Extended(scan::End)},
};

// The families whose terminals send the SCO function keys, and the type
// names (TERM's first letters) of each family.
bool ScoFunctionKeys(KeyFamily family) {
  return family == KeyFamily::Xterm || family == KeyFamily::Sco;
}
struct FamilyName {
  const char* Prefix;
  bool WholeOrDash;  // the name itself, or it and a dash ("st", "st-256color")
  KeyFamily Family;
};
constexpr FamilyName FamilyNames[] = {
    {"xterm", false, KeyFamily::Xterm}, {"putty", false, KeyFamily::Xterm},
    {"sco", false, KeyFamily::Sco},     {"st", true, KeyFamily::St},
    {"stterm", true, KeyFamily::St},
};

bool IsParameter(uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x2F;
}
bool IsFinal(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// The parameters, intermediates and final byte of a CSI or SS3 sequence
// whose body starts at start.
Scanned ScanBody(std::span<const uint8_t> in, int start, bool dollarEnds) {
  int i = start;
  int n = static_cast<int>(in.size());
  while (i < n && IsParameter(in[i])) ++i;
  // rxvt ends its shifted editing keys with "$", an intermediate by the grammar.
  if (dollarEnds && i < n && in[i] == '$' && i > start && in[start] < '<')
    return {Extent::Complete, i + 1};
  while (i < n && IsIntermediate(in[i])) ++i;
  if (i >= n) {
    if (i - start >= MaxSequenceLength) return {Extent::Broken, i};
    return {Extent::Incomplete, i};
  }
  if (IsFinal(in[i])) return {Extent::Complete, i + 1};
  return {Extent::Broken, i};
}

// Up to two numeric parameters ("15;5"); false when they are not that.
bool ReadParameters(std::string_view p, int& first, int& second, int& count) {
  first = second = -1;
  count = 0;
  int* target = &first;
  for (char c : p) {
    if (c == ';') {
      if (target == &second) return false;
      target = &second;
      continue;
    }
    if (c < '0' || c > '9') return false;
    if (*target < 0) {
      *target = 0;
      ++count;
    }
    *target = *target * 10 + (c - '0');
    if (*target > 9999) return false;
  }
  if (target == &second && second < 0) return false;
  return true;
}

const LetterKey* FindLetter(std::span<const LetterKey> table, char final) {
  for (const auto& k : table)
    if (k.final == final) return &k;
  return nullptr;
}

int IndexIn(const char* set, char c) {
  const char* at = std::strchr(set, c);
  return (at != nullptr && c != 0) ? static_cast<int>(at - set) : -1;
}

// The key of a CSI sequence: body holds its parameters and intermediates.
KeyBytes CsiKey(std::string_view body, char final, bool linuxForm, KeyFamily family) {
  if (linuxForm) {
    if (final >= 'A' && final <= 'E') return Function(final - 'A' + 1);
    return UnknownKey;
  }
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') return NoKey;  // answers, mouse
  for (char c : body)
    if (IsIntermediate(static_cast<uint8_t>(c))) return NoKey;  // answers
  int first, second, count;
  if (!ReadParameters(body, first, second, count)) return UnknownKey;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    int modifiers = second >= 0 ? second : NoModifiers;
    if (final != '~') {
      if (second >= 0) return UnknownKey;
      modifiers = final == '^' ? CtrlCode : final == '$' ? ShiftCode : CtrlCode + 1;
    }
    for (const auto& k : TildeKeys) {
      if (k.number != first) continue;
      if (!k.shifted) return WithModifiers(k.base, modifiers);
      return modifiers == NoModifiers ? WithModifiers(k.base, ShiftCode) : UnknownKey;
    }
    return UnknownKey;
  }
  if (count == 0) {
    if (final == 'I' || final == 'O') return NoKey;  // focus reports
    bool sco = ScoFunctionKeys(family);
    if (const LetterKey* k = FindLetter(ScoLetters, final))
      return sco || k->base.function == 0 ? WithModifiers(k->base, NoModifiers) : UnknownKey;
    int shifted = IndexIn(ScoShifted, final);
    if (shifted == 0 || shifted >= 6)
      return sco ? Function(shifted + 1, Modifier::Shift) : UnknownKey;
    if (int i = IndexIn(ScoCtrl, final); i >= 0)
      return sco ? Function(i + 1, Modifier::Ctrl) : UnknownKey;
  }
  // xterm's "1;m" form, and a lone modifier as older terminals send it.
  int modifiers = count == 2 && first == 1 ? second : count == 1 ? first : NoModifiers;
  if (count == 2 && first != 1) return UnknownKey;
  if (const LetterKey* k = FindLetter(CursorLetters, final))
    return WithModifiers(k->base, modifiers);
  return UnknownKey;
}

// The key of an SS3 sequence.
KeyBytes Ss3Key(std::string_view body, char final) {
  int first, second, count;
  if (!ReadParameters(body, first, second, count)) return UnknownKey;
  int modifiers = count == 2 ? second : count == 1 ? first : NoModifiers;
  if (count == 2 && first != 1) return UnknownKey;
  if (const LetterKey* k = FindLetter(CursorLetters, final))
    return WithModifiers(k->base, modifiers);
  if (int i = IndexIn(Vt100PlusFinals, final); i >= 0)
    return WithModifiers(BaseFunction(i + 5), modifiers);
  if (int i = IndexIn(KeypadFinals, final); i >= 0)
    return WithModifiers(BaseCharacter(static_cast<uint8_t>(KeypadCharacters[i])), modifiers);
  if (final == 'M') return WithModifiers(BaseCharacter(key::Enter), modifiers);
  // rxvt's Ctrl+cursor keys.
  if (final == 'c') return WithModifiers(BaseScanCode(scan::Right), CtrlCode);
  if (final == 'd') return WithModifiers(BaseScanCode(scan::Left), CtrlCode);
  return UnknownKey;
}

}  // namespace

bool IsApplicationKeypadKey(std::string_view bytes) {
  return bytes.size() == 3 && static_cast<uint8_t>(bytes[0]) == 0x1B && bytes[1] == 'O' &&
         IndexIn(KeypadFinals, bytes[2]) >= 0;
}

bool IsStringIntroducer(uint8_t b) {
  return b == 'P' || b == ']' || b == '_' || b == '^' || b == 'X';
}

Scanned ScanSequence(std::span<const uint8_t> in, int intro) {
  int n = static_cast<int>(in.size());
  if (in[intro] == '[' && intro + 1 < n && in[intro + 1] == '[') {  // Linux console
    if (intro + 2 >= n) return {Extent::Incomplete, n};
    if (IsFinal(in[intro + 2])) return {Extent::Complete, intro + 3};
    return {Extent::Broken, intro + 2};
  }
  return ScanBody(in, intro + 1, in[intro] == '[');
}

KeyBytes SequenceKey(std::span<const uint8_t> in, int intro, int end, KeyFamily family) {
  char final = static_cast<char>(in[end - 1]);
  bool linuxForm = in[intro] == '[' && end - intro == 3 && in[intro + 1] == '[';
  std::string_view body(reinterpret_cast<const char*>(in.data()) + intro + 1,
                        static_cast<size_t>(end - intro - 2));
  if (in[intro] == 'O') return Ss3Key(body, final);
  return CsiKey(linuxForm ? std::string_view{} : body, final, linuxForm, family);
}

KeyBytes WithAlt(KeyBytes key) {
  if (key.Count != 2 || key.Bytes[1] == scan::Unknown) return key.Count == 0 ? NoKey : UnknownKey;
  uint8_t code = key.Bytes[1];
  for (int n = 1; n <= 12; ++n)
    if (code == scan::FunctionKey(n)) return Function(n, Modifier::Alt);
  return UnknownKey;
}

KeyBytes AltChord(uint8_t b) {
  if (b == key::CtrlC) return Ordinary(key::CtrlC);    // still Ctrl-Break
  if (b >= '1' && b <= '9') return Function(b - '0');  // Alt+digit: the F-keys
  if (b == '0') return Function(10);
  if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'))
    return Extended(scan::AltLetter(static_cast<char>(b)));
  if (b == '-') return Extended(scan::AltMinus);
  if (b == '=') return Extended(scan::AltEquals);
  return UnknownKey;
}

KeyBytes SingleByte(uint8_t b) {
  if (b == 0) return Extended(scan::CtrlAt);
  if (b == Del) return Ordinary(key::Backspace);
  return Ordinary(b);
}

const KeyBytes* FindFamilyKey(std::string_view sequence, KeyFamily family) {
  for (const FamilyKey& k : FamilyKeys)
    if (k.Family == family && sequence == k.Sequence) return &k.Key;
  return nullptr;
}

KeyFamily KeyFamilyOf(const char* term) {
  if (term == nullptr || *term == 0) return KeyFamily::Xterm;
  std::string_view name(term);
  for (const FamilyName& f : FamilyNames) {
    std::string_view prefix(f.Prefix);
    if (!name.starts_with(prefix)) continue;
    if (!f.WholeOrDash || name.size() == prefix.size() || name[prefix.size()] == '-')
      return f.Family;
  }
  return KeyFamily::Other;
}

}  // namespace console
