// The Windows console's key events as the PC keys of pc_keys.h: a pure
// function of one KEY_EVENT_RECORD, so that it is tested as a table.
//
// Keys are told apart by their virtual-key code, which does not depend on
// the keyboard layout and which every console fills in; the scan codes it
// gives are the PC's for the plain keys (F1 is 59), but a console that
// turns terminal input into events (Windows Terminal, Wine in a terminal)
// may leave them 0. Characters come from the event's UTF-16 character, as
// the code page 437 byte of their glyph. There is no escape sequence and so
// no Esc timing: Esc is a key event of its own.
#pragma once

#include <windows.h>

#include "console/key_decoder.h"

namespace console {

// The key bytes for one key event (Count 0: nothing for the editor).
// Keys the console reports that the editor does not know are dropped as the
// terminal decoder drops them: a key a PC keyboard has no code for
// (Shift+Up, Ctrl+Alt+F1) is scan::Unknown, and a character that is no
// glyph of the code page, a key release and a modifier alone are nothing.
// The event's repeat count is the caller's.
KeyBytes KeyForEvent(const KEY_EVENT_RECORD& event);

}  // namespace console
