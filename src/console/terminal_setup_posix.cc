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

#include <cstdlib>
#include <cstring>

#include "console/terminal_posix.h"

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

namespace console {

// ---- Capabilities

namespace {

const char* String(const char* name) {
  char* s = tigetstr(name);
  return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

// Adds a capability string, its padding taken out, if it fits whole.
void AddTo(char* to, size_t room, size_t& length, const char* s) {
  if (s == nullptr || length >= room) return;
  int n = WithoutPadding(s, to + length, room - length);
  if (n >= 0) length += static_cast<size_t>(n);
}

}  // namespace

TerminalCapabilities LoadCapabilities() {
  TerminalCapabilities c;
  c.CursorAddress = String("cup");
  c.ColumnAddress = String("hpa");
  c.RowAddress = String("vpa");
  c.CursorRight = String("cuf1");
  c.CursorLeft = String("cub1");
  c.CursorDown = String("cud1");
  c.CursorUp = String("cuu1");
  c.ParmRight = String("cuf");
  c.ParmLeft = String("cub");
  c.ParmDown = String("cud");
  c.ParmUp = String("cuu");
  c.CarriageReturn = String("cr");
  c.Home = String("home");
  c.ClearScreen = String("clear");
  c.ExitAttributes = String("sgr0");
  c.Bold = String("bold");
  c.Blink = String("blink");
  c.Reverse = String("rev");
  c.Bell = String("bel");
  c.SetAnsiForeground = String("setaf");
  c.SetAnsiBackground = String("setab");
  c.SetForeground = String("setf");
  c.SetBackground = String("setb");
  c.Colours = tigetnum("colors");
  c.AutoMargins = Flag("am");
  c.NewlineGlitch = Flag("xenl");
  c.BackColourErase = Flag("bce");
  c.MoveInStandout = Flag("msgr");
  return c;
}

// The terminal type's own key strings, for the decoder.
void PosixTerminal::LoadEntryKeys(bool utf8) {
  size_t count = 0;
  for (const EntryCapability& c : EntryCapabilities()) {
    if (count == MaxEntryKeys) break;
    entryKeys_[count++] = {String(c.Name), c.Key};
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
  AddTo(sequence, sizeof sequence, length, String("sgr0"));
  AddTo(sequence, sizeof sequence, length, String("rmkx"));
  if (String("rmcup") == nullptr)
    AddTo(sequence, sizeof sequence, length,
          ExpandCursorAddress(writer_.Terminal.Caps, writer_.Rows - 1, 0));
  AddTo(sequence, sizeof sequence, length, String("rmcup"));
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
  AddTo(enterSequence_, sizeof enterSequence_, enterLength_, String("smcup"));
  AddTo(enterSequence_, sizeof enterSequence_, enterLength_, String("smkx"));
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
