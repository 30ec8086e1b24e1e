// The console's terminal on Windows: the seam the console calls (Open,
// Close, Present, ReadInput), the window's size, and reading keys. With
// terminal_setup_windows.cc (taking the console over and giving it back,
// the crash path among them) and terminal_drawing_windows.cc (the screen
// model and the small-window notice drawn into the editor's screen
// buffer), these are the only files that talk to the console. Keys are read
// as input events and turned into PC keys by the key table
// (console_keys_windows.cc).
//
// With ENABLE_PROCESSED_INPUT off, Ctrl-C comes as a key and breaks as it
// does from a terminal; Ctrl-Break and the console's close come to the
// control handler (signals/break_request_windows.cc) on its own thread,
// which sets the stop flag this terminal is handed and signals an event
// that the key wait waits on beside the console's input. The code page is
// never changed: every call here takes UTF-16.
#include "console/terminal_windows.h"

#include <memory>

#include "console/console_keys_windows.h"
#include "console/pc_keys.h"
#include "console/size_notice.h"
#include "console/system_terminal.h"
#include "signals/break_wake_windows.h"

namespace console {

std::unique_ptr<Terminal> MakeSystemTerminal(const StopFlag& stop) {
  return std::make_unique<WindowsTerminal>(stop);
}

// ---- Size

// The size of the window onto the editor's buffer. The buffer is kept the
// window's size, or the model's where the window is smaller, with the
// window at its top left, so that the editor draws what the window shows
// and a window made larger again (the classic console does not let a
// window outgrow its buffer) can show all of the model.
void WindowsTerminal::ReadSize() {
  HANDLE shown = Drawn();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(shown, &info)) return;
  int width = info.srWindow.Right - info.srWindow.Left + 1;
  int height = info.srWindow.Bottom - info.srWindow.Top + 1;
  COORD wanted{static_cast<SHORT>(width > ScreenColumns ? width : ScreenColumns),
               static_cast<SHORT>(height > ScreenRows ? height : ScreenRows)};
  bool atTopLeft = info.srWindow.Left == 0 && info.srWindow.Top == 0;
  if (shown == buffer_ && (info.dwSize.X != wanted.X || info.dwSize.Y != wanted.Y || !atTopLeft)) {
    SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    SetConsoleWindowInfo(buffer_, TRUE, &window);
    SetConsoleScreenBufferSize(buffer_, wanted);
  }
  columns_ = width > 0 ? width : ScreenColumns;
  rows_ = height > 0 ? height : ScreenRows;
}

bool WindowsTerminal::TooSmall() const {
  return TooSmallWindow(columns_, rows_);
}

// ---- Keys

// One key event, as often as it repeats while there is room for a whole
// key. While the notice hides the screen, keys are dropped; Ctrl-C still
// breaks, and Esc asks to leave.
InputEvent WindowsTerminal::TakeKeyEvent(const KEY_EVENT_RECORD& event, KeyQueue& keys, bool& any) {
  KeyBytes key = KeyForEvent(event);
  if (key.Count == 0) return InputEvent::None;
  int repeats = event.wRepeatCount > 0 ? event.wRepeatCount : 1;
  for (int i = 0; i < repeats; ++i) {
    if (key.Count == 1 && key.Bytes[0] == key::CtrlC) return InputEvent::Break;
    if (noticeShown_) {
      if (key.Count == 1 && key.Bytes[0] == key::Esc) return InputEvent::LeaveAsked;
      continue;
    }
    if (keys.Room() < 2) break;
    for (int b = 0; b < key.Count; ++b) keys.Push(key.Bytes[b]);
    any = true;
  }
  return InputEvent::None;
}

// What the console has now, one event at a time while the queue has room
// for a whole key, so that nothing is read that cannot be kept. A resize
// goes before the keys behind it, so that they count for the new screen;
// keys already queued go up first, and the resize with the next call.
InputEvent WindowsTerminal::TakeInput(KeyQueue& keys) {
  if (resizePending_) return InputEvent::Redraw;
  bool any = false;
  while (keys.Room() >= 2 && !stop_) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &waiting)) {
      gone_ = true;
      return InputEvent::Break;
    }
    if (waiting == 0) break;
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(input_, &record, 1, &read) || read == 0) {
      gone_ = true;
      return InputEvent::Break;
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resizePending_ = true;
      if (any) return InputEvent::Keys;
      return InputEvent::Redraw;
    }
    if (record.EventType != KEY_EVENT) continue;
    InputEvent event = TakeKeyEvent(record.Event.KeyEvent, keys, any);
    if (event != InputEvent::None) return event;
  }
  if (gone_) return InputEvent::Break;
  return any ? InputEvent::Keys : InputEvent::None;
}

// ---- The seam

WindowsTerminal::~WindowsTerminal() {
  Close();
  RemoveCrashRestore();
}

const char* WindowsTerminal::Open() {
  input_ = GetStdHandle(STD_INPUT_HANDLE);
  shellOutput_ = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD outputMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(input_, &shellInputMode_) || !GetConsoleMode(shellOutput_, &outputMode) ||
      !GetConsoleScreenBufferInfo(shellOutput_, &info))
    return "standard input and output must be a terminal.";
  shellAttributes_ = info.wAttributes;
  ReadSize();
  InstallCrashRestore();
  open_ = true;
  // The console itself is taken at the first drawing or key read, so that
  // a run that ends before either (a file that does not load) leaves it as
  // it was.
  return nullptr;
}

void WindowsTerminal::Close() {
  if (!open_) return;
  open_ = false;
  GiveBackConsole();
}

void WindowsTerminal::Present(const Screen& screen) {
  if (!open_) return;
  if (!taken_) TakeConsole();
  if (resizePending_) {
    resizePending_ = false;
    ReadSize();
    shownValid_ = false;
    noticeShown_ = false;
  }
  if (TooSmall()) {
    if (!noticeShown_) ShowSizeNotice();
  } else {
    noticeShown_ = false;
    DrawUpdate(screen);
  }
}

// Without wait, what is there. With wait, sleeps until the console has an
// input event or the control handler signals a break, then reads what came;
// events that bring no key (a key's release, focus) send it back to sleep.
InputEvent WindowsTerminal::ReadInput(KeyQueue& keys, bool wait) {
  if (!open_) return InputEvent::None;
  if (!taken_) TakeConsole();
  if (!wait) return TakeInput(keys);
  for (;;) {
    if (stop_ || gone_) return InputEvent::Break;
    HANDLE handles[] = {input_, BreakWakeEvent()};
    DWORD woke = WaitForMultipleObjects(handles[1] != nullptr ? 2 : 1, handles, FALSE, INFINITE);
    if (woke == WAIT_FAILED) {
      gone_ = true;
      return InputEvent::Break;
    }
    InputEvent event = TakeInput(keys);
    if (event != InputEvent::None) return event;
  }
}

}  // namespace console
