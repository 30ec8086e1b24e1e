// The POSIX terminal's side that faces the terminal type and the shell:
// terminfo's capabilities and key strings, read once at open, the enter and
// leave sequences prepared from them, and taking the terminal over and
// giving it back, the one matched pair that every way out runs. The crash
// path writes the prepared leave sequence and the shell's settings from a
// signal handler (terminal_signals_posix.cc); what it uses here is
// async-signal-safe and never half written.
#include "console/terminal_setup_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "console/terminal_posix.h"

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

namespace console {

// ---- Capabilities

namespace {

// The capabilities are read through <term.h>'s capability variables
// (cursor_address, key_f1, ...), which read the entry set up. tigetstr()
// and its kin would find them by name, but their first call builds a table
// of every name terminfo knows, 8 KB of heap the program has no other use
// for; and looking a name up in <term.h>'s tables of names (strnames)
// would copy those tables, 3 KB, into the program's relocated data.

// A string as the entry gives it: nullptr where it has none.
const char* Usable(const char* s) {
  return s == reinterpret_cast<const char*>(-1) ? nullptr : s;  // -1: cancelled
}

// The key strings the decoder asks for by their terminfo names
// (EntryCapabilities): nullptr where the entry has none.
const char* KeyString(std::string_view name) {
  const std::pair<std::string_view, const char*> keys[] = {
      {"kf1", key_f1},     {"kf2", key_f2},     {"kf3", key_f3},     {"kf4", key_f4},
      {"kf5", key_f5},     {"kf6", key_f6},     {"kf7", key_f7},     {"kf8", key_f8},
      {"kf9", key_f9},     {"kf10", key_f10},   {"kf11", key_f11},   {"kf12", key_f12},
      {"kcuu1", key_up},   {"kcud1", key_down}, {"kcub1", key_left}, {"kcuf1", key_right},
      {"khome", key_home}, {"kend", key_end},   {"kich1", key_ic},   {"kdch1", key_dc},
      {"kpp", key_ppage},  {"knp", key_npage},  {"kb2", key_b2},     {"kcbt", key_btab},
      {"kent", key_enter}, {"ka1", key_a1},     {"ka3", key_a3},     {"kc1", key_c1},
      {"kc3", key_c3},
  };
  for (const auto& [keyName, sequence] : keys)
    if (keyName == name) return Usable(sequence);
  assert(!"a key the decoder asks for is missing here");
  return nullptr;
}

// Adds a capability string, its padding taken out, if it fits whole.
void AddTo(char* to, size_t room, size_t& length, const char* s) {
  if (s == nullptr || length >= room) return;
  int n = WithoutPadding(s, to + length, room - length);
  if (n >= 0) length += static_cast<size_t>(n);
}

}  // namespace

int EntryLines() {
  return lines;
}

int EntryColumns() {
  return columns;
}

TerminalCapabilities LoadCapabilities() {
  TerminalCapabilities c;
  c.CursorAddress = Usable(cursor_address);
  c.ColumnAddress = Usable(column_address);
  c.RowAddress = Usable(row_address);
  c.CursorRight = Usable(cursor_right);
  c.CursorLeft = Usable(cursor_left);
  c.CursorDown = Usable(cursor_down);
  c.CursorUp = Usable(cursor_up);
  c.ParmRight = Usable(parm_right_cursor);
  c.ParmLeft = Usable(parm_left_cursor);
  c.ParmDown = Usable(parm_down_cursor);
  c.ParmUp = Usable(parm_up_cursor);
  c.CarriageReturn = Usable(carriage_return);
  c.Home = Usable(cursor_home);
  c.ClearScreen = Usable(clear_screen);
  c.ExitAttributes = Usable(exit_attribute_mode);
  c.Bold = Usable(enter_bold_mode);
  c.Blink = Usable(enter_blink_mode);
  c.Reverse = Usable(enter_reverse_mode);
  c.Bell = Usable(bell);
  c.SetAnsiForeground = Usable(set_a_foreground);
  c.SetAnsiBackground = Usable(set_a_background);
  c.SetForeground = Usable(set_foreground);
  c.SetBackground = Usable(set_background);
  c.Colours = max_colors;
  c.AutoMargins = auto_right_margin > 0;
  c.NewlineGlitch = eat_newline_glitch > 0;
  c.BackColourErase = back_color_erase > 0;
  c.MoveInStandout = move_standout_mode > 0;
  return c;
}

// The terminal type's own key strings, for the decoder.
void PosixTerminal::LoadEntryKeys(bool utf8) {
  size_t count = 0;
  for (const EntryCapability& c : EntryCapabilities()) {
    if (count == MaxEntryKeys) break;
    entryKeys_[count++] = {KeyString(c.Name), c.Key};
  }
  keySettings_.Entry = std::span<const EntryKey>(entryKeys_, count);
  keySettings_.Utf8 = utf8;
  keySettings_.EscapeDelay = EscapeDelayFrom(std::getenv("ESCDELAY"));
  keySettings_.Family = KeyFamilyOf(std::getenv("TERM"));
}

// ---- Taking over and giving back

// The enter sequence undone in reverse order: the keypad back in normal
// mode, then the alternate screen left. A terminal without an alternate
// screen keeps the editor's last screen, and the shell goes on from its
// last row.
void PosixTerminal::PrepareLeaveSequence() {
  char sequence[sizeof leaveSequence_];
  size_t length = 0;
  AddTo(sequence, sizeof sequence, length, Usable(exit_attribute_mode));
  AddTo(sequence, sizeof sequence, length, Usable(keypad_local));
  if (Usable(exit_ca_mode) == nullptr)
    AddTo(sequence, sizeof sequence, length,
          ExpandCursorAddress(writer_.Terminal.Caps, writer_.Rows - 1, 0));
  AddTo(sequence, sizeof sequence, length, Usable(exit_ca_mode));
  // The crash path may read it at any moment: never half written.
  leaveLength_ = 0;
  std::memcpy(leaveSequence_, sequence, length);
  leaveLength_ = static_cast<std::sig_atomic_t>(length);
}

// The alternate screen, then the keypad in the mode the entry's key strings
// are for (application mode), as curses programs set it, so that the keys
// arrive as the entry lists them. The decoder takes the keypad's digits in
// that mode as digits.
void PosixTerminal::PrepareEnterSequence() {
  enterLength_ = 0;
  AddTo(enterSequence_, sizeof enterSequence_, enterLength_, Usable(enter_ca_mode));
  AddTo(enterSequence_, sizeof enterSequence_, enterLength_, Usable(keypad_xmit));
}

void PosixTerminal::SetEditorModes() {
  editorModes_ = shellModes_;
  // Every key arrives as it is typed, Ctrl-C, Ctrl-S and Ctrl-Z among them,
  // and output goes out as it is, without a carriage return added.
  editorModes_.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  editorModes_.c_oflag &= ~OPOST;
  editorModes_.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  editorModes_.c_cc[VMIN] = 1;
  editorModes_.c_cc[VTIME] = 0;
}

// The editor's modes, non-blocking descriptors, and a full redraw with the
// enter sequence in front.
void PosixTerminal::TakeTerminal() {
  taken_ = true;
  if (haveShellModes_) tcsetattr(STDIN_FILENO, TCSANOW, &editorModes_);
  if (shellInputFlags_ != -1) fcntl(STDIN_FILENO, F_SETFL, shellInputFlags_ | O_NONBLOCK);
  if (shellOutputFlags_ != -1) fcntl(STDOUT_FILENO, F_SETFL, shellOutputFlags_ | O_NONBLOCK);
  entered_ = 0;
  ForgetShown(writer_);
  noticeShown_ = false;
}

// Async-signal-safe: the crash path uses it too. The modes change at once,
// not after the output drains, which a stalled terminal never does. The
// descriptions the program shares with the shell get their flags back
// (blocking) on every way out, or the next program in the shell would find
// its terminal non-blocking.
void PosixTerminal::RestoreShellSettings() {
  if (haveShellModes_) tcsetattr(STDIN_FILENO, TCSANOW, &shellModes_);
  if (shellInputFlags_ != -1) fcntl(STDIN_FILENO, F_SETFL, shellInputFlags_);
  if (shellOutputFlags_ != -1) fcntl(STDOUT_FILENO, F_SETFL, shellOutputFlags_);
}

// On a terminal that has stalled, what cannot be written now is dropped:
// the leave sequence goes out if the terminal takes it at once. Then the
// last words that main writes must not hang on it either, while the
// shell's own description is blocking again: standard output (and
// standard error, where it is the same terminal) move to a description of
// the terminal of the program's own, which stays non-blocking.
void PosixTerminal::LeaveStalledTerminal() {
  // Output the terminal has not sent yet is dropped, to make room.
  tcflush(STDOUT_FILENO, TCOFLUSH);
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, leaveSequence_, leaveLength_);
  RestoreShellSettings();
  if (ownOutputPath_[0] == '\0') return;
  int own = open(ownOutputPath_, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return;
  struct stat out, err;
  bool errorToo = fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                  S_ISCHR(err.st_mode) && err.st_rdev == out.st_rdev;
  dup2(own, STDOUT_FILENO);
  if (errorToo) dup2(own, STDERR_FILENO);
  close(own);
}

void PosixTerminal::GiveBackTerminal() {
  bool entered = entered_ != 0;
  bool taken = taken_;
  entered_ = 0;
  taken_ = false;
  // Entered implies taken: the enter sequence goes out only once the
  // terminal is the editor's.
  if (entered && outputDropped_) {
    LeaveStalledTerminal();
    return;
  }
  if (entered) WriteAll(leaveSequence_, leaveLength_);
  if (taken) RestoreShellSettings();
}

}  // namespace console
