// The console's terminal on Windows: the process's console, read as input
// events and drawn in a screen buffer of the program's own, which stands in
// for the alternate screen. All of its state is this one object; what the
// crash path reaches of it is said in terminal_setup_windows.cc. Its
// members are defined by job, as the POSIX terminal's are: the seam, the
// size and keys in terminal_windows.cc; taking over and giving back, and
// the crash path's give-back, in terminal_setup_windows.cc; the drawing
// and the small-window notice in terminal_drawing_windows.cc.
#pragma once

#include <windows.h>

#include "console/console_runs_windows.h"
#include "console/key_queue.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "signals/stop_flag.h"

namespace console {

class WindowsTerminal final : public Terminal {
 public:
  explicit WindowsTerminal(const StopFlag& stop) : stop_(stop) {}
  // Gives the console back if it is still taken.
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  const char* Open() override;
  void Close() override;
  void Present(const Screen& screen) override;
  InputEvent ReadInput(KeyQueue& keys, bool wait) override;

 private:
  // Taking over and giving back.
  void TakeConsole();
  void GiveBackConsole();
  void RestoreAfterCrash();
  static void OnCrash();
  void InstallCrashRestore();
  void RemoveCrashRestore();

  // Size.
  void ReadSize();
  bool TooSmall() const;

  // Drawing.
  void ShowSizeNotice();
  HANDLE Drawn() const { return buffer_ != INVALID_HANDLE_VALUE ? buffer_ : shellOutput_; }
  void DrawUpdate(const Screen& screen);
  void ClearBuffer(WORD attribute);
  void PlaceCursor(const Screen& screen);

  // Keys.
  InputEvent TakeInput(KeyQueue& keys);
  InputEvent TakeKeyEvent(const KEY_EVENT_RECORD& event, KeyQueue& keys, bool& any);

  const StopFlag& stop_;  // the program's, set by its control handler
  bool open_ = false;
  bool taken_ = false;  // the editor's input mode is set and its buffer shows

  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE shellOutput_ = INVALID_HANDLE_VALUE;  // the buffer the shell showed
  HANDLE buffer_ = INVALID_HANDLE_VALUE;       // the editor's own
  DWORD shellInputMode_ = 0;
  WORD shellAttributes_ = StartAttribute;  // the notice is drawn in them

  int columns_ = ScreenColumns;  // the window's size
  int rows_ = ScreenRows;
  bool resizePending_ = false;
  bool noticeShown_ = false;

  // What the buffer shows of the model's area; not known until drawn.
  Screen shown_;
  bool shownValid_ = false;
  unsigned bellsRung_ = 0;
  bool cursorVisible_ = true;
  CellRun runs_[MostRuns];
  CHAR_INFO characters_[ScreenColumns];

  // The console went away: reported as a break.
  bool gone_ = false;
};

}  // namespace console
