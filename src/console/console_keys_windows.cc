// The key event table. A PC keyboard reports Shift, Ctrl and Alt with a
// function key, Ctrl with some editing keys and Alt with letters and
// digits; where the console reports several of them at once, or a key with
// a modifier the PC has no code for, the key is scan::Unknown, as from a
// terminal.
#include "console/console_keys_windows.h"

#include <optional>

#include "console/key_bytes.h"
#include "console/pc_keys.h"
#include "text/code_page.h"

namespace console {

namespace {

using scan::Modifier;

// The one modifier held, if only one is.
enum class Held { None, Shift, Ctrl, Alt, Several };

Held HeldModifiers(DWORD state) {
  bool shift = (state & SHIFT_PRESSED) != 0;
  bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  int count = int{shift} + int{ctrl} + int{alt};
  if (count > 1) return Held::Several;
  if (shift) return Held::Shift;
  if (ctrl) return Held::Ctrl;
  if (alt) return Held::Alt;
  return Held::None;
}

// The editing and cursor keys, on their own block or on the keypad with
// Num Lock off, and the code of each with Ctrl where the PC has one.
struct EditingKey {
  WORD VirtualKey;
  uint8_t Plain;
  uint8_t WithCtrl;  // 0: none
};
constexpr EditingKey EditingKeys[] = {
    {VK_UP, scan::Up, 0},
    {VK_DOWN, scan::Down, 0},
    {VK_LEFT, scan::Left, scan::CtrlLeft},
    {VK_RIGHT, scan::Right, scan::CtrlRight},
    {VK_HOME, scan::Home, scan::CtrlHome},
    {VK_END, scan::End, scan::CtrlEnd},
    {VK_PRIOR, scan::PageUp, scan::CtrlPageUp},
    {VK_NEXT, scan::PageDown, scan::CtrlPageDown},
    {VK_INSERT, scan::Insert, 0},
    {VK_DELETE, scan::Delete, 0},
    {VK_CLEAR, scan::Centre, 0},
};

// Keys that are only ever held with others, or that lock: nothing alone.
constexpr WORD ModifierKeys[] = {
    VK_SHIFT, VK_CONTROL, VK_MENU, VK_LSHIFT, VK_RSHIFT,  VK_LCONTROL, VK_RCONTROL,
    VK_LMENU, VK_RMENU,   VK_LWIN, VK_RWIN,   VK_CAPITAL, VK_NUMLOCK,  VK_SCROLL,
};

bool IsModifierKey(WORD virtualKey) {
  for (WORD k : ModifierKeys)
    if (k == virtualKey) return true;
  return false;
}

KeyBytes FunctionKey(int n, Held held) {
  switch (held) {
    case Held::None:
      return Extended(scan::FunctionKey(n));
    case Held::Shift:
      return Extended(scan::FunctionKey(n, Modifier::Shift));
    case Held::Ctrl:
      return Extended(scan::FunctionKey(n, Modifier::Ctrl));
    case Held::Alt:
      return Extended(scan::FunctionKey(n, Modifier::Alt));
    case Held::Several:
      break;
  }
  return UnknownKey;
}

// An editing key. With Alt alone, a key of the keypad (not an enhanced key)
// is part of a character typed by its number, which comes when Alt is let
// go; it is nothing itself.
std::optional<KeyBytes> EditingKeyFor(const KEY_EVENT_RECORD& event, Held held) {
  for (const EditingKey& k : EditingKeys) {
    if (k.VirtualKey != event.wVirtualKeyCode) continue;
    if (held == Held::None) return Extended(k.Plain);
    if (held == Held::Ctrl && k.WithCtrl != 0) return Extended(k.WithCtrl);
    if (held == Held::Alt && (event.dwControlKeyState & ENHANCED_KEY) == 0) return NoKey;
    return UnknownKey;
  }
  return std::nullopt;
}

// Alt with a key of the main block: its PC code by the key, whatever the
// layout makes of the character.
KeyBytes AltKeyFor(WORD virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return Extended(scan::AltLetter(static_cast<char>(virtualKey)));
  if (virtualKey >= '0' && virtualKey <= '9') return Extended(scan::AltDigit(virtualKey - '0'));
  if (virtualKey == VK_OEM_MINUS) return Extended(scan::AltMinus);
  if (virtualKey == VK_OEM_PLUS) return Extended(scan::AltEquals);
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return NoKey;  // a number typed
  return UnknownKey;
}

// A typed character: below 128 its own code (DEL, which Ctrl+Backspace
// gives, is Backspace as from a terminal); above, the code page byte of its
// glyph where the code page's upper half has it. The pictures the code page
// shows for the control codes are no keys, nor is half a surrogate pair.
KeyBytes CharacterKey(wchar_t character) {
  if (character < 0x80) return Ordinary(character == 0x7F ? key::Backspace : character);
  std::optional<uint8_t> byte = text::ByteForGlyph(static_cast<char32_t>(character));
  if (byte && *byte >= 0x80) return Ordinary(*byte);
  return NoKey;
}

}  // namespace

KeyBytes KeyForEvent(const KEY_EVENT_RECORD& event) {
  WORD virtualKey = event.wVirtualKeyCode;
  wchar_t character = event.uChar.UnicodeChar;
  if (!event.bKeyDown) {
    // A character typed as Alt and its number on the keypad comes with
    // the release of Alt.
    if (virtualKey == VK_MENU && character != 0) return CharacterKey(character);
    return NoKey;
  }
  if (IsModifierKey(virtualKey)) return NoKey;
  // Ctrl+Break (and Ctrl+Pause): the break key, as Ctrl-C is.
  if (virtualKey == VK_CANCEL) return Ordinary(key::CtrlC);
  // Esc by its key: Wine's console gives it no character, and turns two
  // Escs from a terminal into Alt+Esc.
  if (virtualKey == VK_ESCAPE) return Ordinary(key::Esc);
  Held held = HeldModifiers(event.dwControlKeyState);
  if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return FunctionKey(virtualKey - VK_F1 + 1, held);
  if (virtualKey >= VK_F13 && virtualKey <= VK_F24) return UnknownKey;
  if (std::optional<KeyBytes> editing = EditingKeyFor(event, held)) return *editing;
  if (virtualKey == VK_TAB && held == Held::Shift) return Extended(scan::ShiftTab);
  // Alt+Shift with a letter is Alt with it, as ESC and the capital is from a
  // terminal.
  DWORD state = event.dwControlKeyState;
  bool altOnly = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
                 (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
  if (altOnly) return AltKeyFor(virtualKey);
  if (character == 0) {
    // Ctrl+Space and Ctrl+@, the character code 0 of a PC.
    bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    if (ctrl && (virtualKey == VK_SPACE || virtualKey == '2')) return Extended(scan::CtrlAt);
    return NoKey;
  }
  return CharacterKey(character);
}

}  // namespace console
