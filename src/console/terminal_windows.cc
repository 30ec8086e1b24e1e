// The console's screen and keyboard on the Windows console; the only file
// that talks to it. The screen model is drawn into a screen buffer of the
// program's own, made active while the editor runs, one WriteConsoleOutputW
// for each run of cells that changed since the last update
// (console_runs_windows.cc); keys are read as input events and turned into
// PC keys by the key table (console_keys_windows.cc).
//
// With ENABLE_PROCESSED_INPUT off, Ctrl-C comes as a key and breaks as it
// does from a terminal; Ctrl-Break and the console's close come to the
// control handler (signals/break_request_windows.cc) on its own thread,
// which sets the break flag and signals an event that the key wait waits
// on beside the console's input. The code page is never changed: every
// call here takes UTF-16.
#include "console/terminal_windows.h"

#include <atomic>
#include <iterator>
#include <memory>

#include "console/console_keys_windows.h"
#include "console/pc_keys.h"
#include "console/size_notice.h"
#include "console/system_terminal.h"
#include "signals/break_wake_windows.h"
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

COORD Position(int column, int row) {
  return COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)};
}

}  // namespace

std::unique_ptr<Terminal> MakeSystemTerminal(const StopFlag& stop) {
  return std::make_unique<WindowsTerminal>(stop);
}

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

namespace {

// The notice's pieces written into the buffer, each where the last ended.
class NoticePen final : public NoticeWriter {
 public:
  explicit NoticePen(HANDLE buffer) : buffer_(buffer) {}

  void StartRow(int row) override { at_ = Position(1, row); }

  // The notice's text is ASCII: each byte is its own UTF-16 unit.
  void Put(std::string_view bytes) override {
    WCHAR wide[256];
    while (!bytes.empty()) {
      size_t n = bytes.size() < std::size(wide) ? bytes.size() : std::size(wide);
      for (size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(bytes[i]);
      DWORD written = 0;
      WriteConsoleOutputCharacterW(buffer_, wide, static_cast<DWORD>(n), at_, &written);
      at_.X = static_cast<SHORT>(at_.X + n);
      bytes.remove_prefix(n);
    }
  }

 private:
  HANDLE buffer_;
  COORD at_ = Position(1, 1);
};

}  // namespace

// The notice in the shell's colours, from the top left; writing into the
// buffer never scrolls it, so the bottom right cell may be used too.
void WindowsTerminal::ShowSizeNotice() {
  ClearBuffer(shellAttributes_);
  NoticePen pen(Drawn());
  LayOutNotice(columns_, rows_, false, SizeRequestFor(columns_, rows_).View(), SizeNoticeWayOut,
               pen);
  shownValid_ = false;
  noticeShown_ = true;
}

// ---- Drawing

void WindowsTerminal::ClearBuffer(WORD attribute) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Drawn(), &info)) return;
  DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD written = 0;
  FillConsoleOutputCharacterW(Drawn(), L' ', cells, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(Drawn(), attribute, cells, COORD{0, 0}, &written);
}

// The changed runs of the model's rows that the window has, the bell if it
// rang since, and the cursor where the model has it. On a full redraw the
// cells outside the model's area are blank on black.
void WindowsTerminal::DrawUpdate(const Screen& screen) {
  bool everything = !shownValid_;
  if (everything) ClearBuffer(0x00);
  size_t count = ChangedRuns(shown_, screen, rows_, everything, runs_);
  for (size_t i = 0; i < count; ++i) {
    const CellRun& run = runs_[i];
    RunCharacters(screen, run, characters_);
    SHORT width = static_cast<SHORT>(run.Last - run.First + 1);
    SMALL_RECT region{static_cast<SHORT>(run.First - 1), static_cast<SHORT>(run.Row - 1),
                      static_cast<SHORT>(run.Last - 1), static_cast<SHORT>(run.Row - 1)};
    WriteConsoleOutputW(Drawn(), characters_, COORD{width, 1}, COORD{0, 0}, &region);
    for (int column = run.First; column <= run.Last; ++column)
      shown_.At(column, run.Row) = screen.At(column, run.Row);
  }
  shownValid_ = true;
  if (screen.Bells != bellsRung_) {
    DWORD written = 0;
    WriteConsoleW(Drawn(), L"\a", 1, &written, nullptr);
    bellsRung_ = screen.Bells;
  }
  PlaceCursor(screen);
}

// A cursor below the window's last row is hidden rather than left where it
// was.
void WindowsTerminal::PlaceCursor(const Screen& screen) {
  bool visible = screen.CursorRow <= rows_;
  if (visible) SetConsoleCursorPosition(Drawn(), Position(screen.CursorColumn, screen.CursorRow));
  if (visible == cursorVisible_) return;
  CONSOLE_CURSOR_INFO cursor;
  if (!GetConsoleCursorInfo(Drawn(), &cursor)) return;
  cursor.bVisible = visible;
  SetConsoleCursorInfo(Drawn(), &cursor);
  cursorVisible_ = visible;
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
