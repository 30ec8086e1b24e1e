// The Windows terminal's side that faces the shell: taking the console over
// (the editor's input mode and a screen buffer of its own, which stands in
// for the alternate screen) and giving it back, the one matched pair that
// every way out runs, and the crash path's give-back, which runs from the
// unhandled-exception filter or the abort handler (signals/crash_cleanup.h)
// and frees nothing.
#include <atomic>

#include "console/terminal_windows.h"
#include "signals/crash_cleanup.h"

namespace console {

namespace {

// The one piece of this terminal's state outside its object: the crash path
// is given nothing, so it reaches the terminal that registered its give-back
// through this.
std::atomic<WindowsTerminal*> CrashingTerminal{nullptr};

// The input modes the editor sets on top of the shell's, and those it takes
// away: every key comes as an event (Ctrl-C too), nothing is echoed or
// gathered into lines, window-size changes come as events, the mouse does
// not. Quick edit and insert stay as the user has them.
constexpr DWORD EditorInputModes = ENABLE_WINDOW_INPUT;
constexpr DWORD ShellOnlyInputModes = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                                      ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                      ENABLE_VIRTUAL_TERMINAL_INPUT;

}  // namespace

// ---- Taking over and giving back

// The editor's input mode, and its own buffer made active and fitted to its
// window (ReadSize); drawn in full next.
void WindowsTerminal::TakeConsole() {
  taken_ = true;
  SetConsoleMode(input_, (shellInputMode_ & ~ShellOnlyInputModes) | EditorInputModes);
  // Wine's console in a terminal puts the terminal itself into the modes
  // (no echo, no line editing) only once a program first waits on the
  // input (a peek or a wait of no time is not enough); a wait now does it
  // before anything is drawn, so that a key typed as soon as the screen
  // shows is not echoed onto it by the terminal. It takes no input, and on
  // Windows it costs at most a millisecond.
  WaitForSingleObject(input_, 1);
  if (buffer_ == INVALID_HANDLE_VALUE) {
    buffer_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  }
  // Without a buffer of its own (the console had no room for one) the
  // editor draws in the shell's.
  if (buffer_ != INVALID_HANDLE_VALUE) SetConsoleActiveScreenBuffer(buffer_);
  ReadSize();
  shownValid_ = false;
  noticeShown_ = false;
  cursorVisible_ = true;
}

// The shell's buffer active again, with its input mode; the editor's buffer
// is dropped with what it showed, as the alternate screen is left.
void WindowsTerminal::GiveBackConsole() {
  if (!taken_) return;
  taken_ = false;
  SetConsoleActiveScreenBuffer(shellOutput_);
  SetConsoleMode(input_, shellInputMode_);
  if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
  buffer_ = INVALID_HANDLE_VALUE;
}

// ---- Giving back from a crash

// On the crash path: the same give-back with nothing freed, since the
// process is ending in an unknown state.
void WindowsTerminal::RestoreAfterCrash() {
  if (!taken_) return;
  taken_ = false;
  SetConsoleActiveScreenBuffer(shellOutput_);
  SetConsoleMode(input_, shellInputMode_);
}

void WindowsTerminal::OnCrash() {
  if (WindowsTerminal* terminal = CrashingTerminal.load()) terminal->RestoreAfterCrash();
}

void WindowsTerminal::InstallCrashRestore() {
  CrashingTerminal.store(this);
  SetCrashRestore(OnCrash);
  InstallCrashHandlers();
}

void WindowsTerminal::RemoveCrashRestore() {
  WindowsTerminal* self = this;
  if (CrashingTerminal.compare_exchange_strong(self, nullptr)) SetCrashRestore(nullptr);
}

}  // namespace console
