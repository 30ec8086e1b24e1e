// The console's screen and keyboard on a real terminal. This file is the
// only one that talks to the terminal.
//
// The model is shown by writing the cells that changed since the last update
// into the wide-character ncurses, whose refresh then sends only the
// difference. Keys are not left to ncurses: the bytes are read from standard
// input as they come, stamped with the time, and handed to the key decoder.
#include "console/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>

#include "console/break_request.h"
#include "console/code_page.h"
#include "console/console.h"
#include "console/key_decoder.h"
#include "console/pc_keys.h"

namespace console::terminal {

namespace {

constexpr int MinimumColumns = ScreenColumns;
constexpr int MinimumRows = 22;  // the editor draws on rows 1 to 22

enum class ColourMode { None, Eight, Sixteen };

bool IsOpen = false;
bool Utf8 = false;
ColourMode Colours = ColourMode::None;
Screen Shown;             // what the terminal shows now
bool ShownValid = false;  // false: every cell must be written again
bool ShowingNotice = false;
unsigned BellsRung = 0;

// For restoring the terminal from a crash, where ncurses cannot be called.
struct termios ShellModes;
bool HaveShellModes = false;
std::string LeaveSequence;
std::terminate_handler PreviousTerminate = nullptr;

// Input read but not decoded yet, with the time each byte came.
constexpr int PendingCapacity = 256;
uint8_t PendingBytes[PendingCapacity];
KeyTime PendingTimes[PendingCapacity];
int PendingCount = 0;
KeyTime InputEmptyAt{};  // see ReadAvailable
constexpr int MaxEntryKeys = 32;
EntryKey EntryKeys[MaxEntryKeys];
DecoderSettings Decoding;
DecoderState Decoder;
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction PreviousCrashActions[sizeof(CrashSignals) / sizeof(int)];

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey)
// against the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr short TerminalColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                     COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void RestoreAfterCrash() {
  if (!IsOpen) return;
  IsOpen = false;
  if (HaveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &ShellModes);
  if (!LeaveSequence.empty()) {
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, LeaveSequence.data(), LeaveSequence.size());
  }
}

void OnCrashSignal(int sig) {
  RestoreAfterCrash();
  for (size_t i = 0; i < std::size(CrashSignals); ++i) {
    if (CrashSignals[i] == sig) sigaction(sig, &PreviousCrashActions[i], nullptr);
  }
  raise(sig);
}

void OnTerminate() {
  RestoreAfterCrash();
  if (PreviousTerminate != nullptr) PreviousTerminate();
  std::abort();
}

void InstallCrashRestore() {
  std::string sequence;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* s = tigetstr(cap);
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) sequence += s;
  }
  LeaveSequence = sequence;
  struct sigaction action {};
  action.sa_handler = OnCrashSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &action, &PreviousCrashActions[i]);
  PreviousTerminate = std::set_terminate(OnTerminate);
}

void SetUpColours() {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    Colours = ColourMode::Sixteen;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 16; ++fg)
        init_pair(static_cast<short>(1 + bg * 16 + fg),
                  static_cast<short>(TerminalColour[fg & 7] + (fg & 8)), TerminalColour[bg]);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    Colours = ColourMode::Eight;
    // Pair 0 cannot be set with init_pair; it is the black on black here.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < 8; ++fg)
        if (bg * 8 + fg != 0)
          init_pair(static_cast<short>(bg * 8 + fg), TerminalColour[fg], TerminalColour[bg]);
  }
}

void DrawCell(int column, int row, const Cell& cell) {
  int fg = cell.Attribute & 0x0F;
  int bg = (cell.Attribute >> 4) & 0x07;
  attr_t attrs = (cell.Attribute & 0x80) ? A_BLINK : A_NORMAL;
  short pair = 0;
  switch (Colours) {
    case ColourMode::Sixteen:
      pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case ColourMode::Eight:
      pair = static_cast<short>(bg * 8 + (fg & 7));
      if (fg & 8) attrs |= A_BOLD;
      break;
    case ColourMode::None:
      if (fg & 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
  wchar_t glyph[2] = {static_cast<wchar_t>(GlyphForByte(cell.Char)), 0};
  if (!Utf8 && glyph[0] > 126) glyph[0] = L'?';
  cchar_t cc;
  setcchar(&cc, glyph, attrs, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &cc);
}

bool TooSmall() {
  return COLS < MinimumColumns || LINES < MinimumRows;
}

void ShowSizeNotice() {
  erase();
  attrset(A_NORMAL);
  std::string notice = "Please make this window at least " + std::to_string(MinimumColumns) +
                       " columns wide and " + std::to_string(MinimumRows) + " rows high (it is " +
                       std::to_string(COLS) + " x " + std::to_string(LINES) + ").";
  mvaddnstr(0, 0, notice.c_str(), -1);
  refresh();
  ShowingNotice = true;
  ShownValid = false;
}

KeyTime Now() {
  return std::chrono::duration_cast<KeyTime>(std::chrono::steady_clock::now().time_since_epoch());
}

// The terminal type's key strings, for the decoder.
void FetchEntryKeys() {
  auto wanted = EntryCapabilities();
  int count = 0;
  for (const auto& capability : wanted) {
    if (count == MaxEntryKeys) break;
    const char* s = tigetstr(capability.Name);
    if (s == reinterpret_cast<char*>(-1)) s = nullptr;
    EntryKeys[count++] = {s, capability.Key};
  }
  Decoding.Entry = std::span<const EntryKey>(EntryKeys, static_cast<size_t>(count));
}

// Reads what standard input holds, without waiting; false when the
// terminal is gone.
//
// A byte's time is the last moment the input was seen empty: when it came
// if the program was waiting for it, and no later than it came if the
// program was busy. So bytes that queued up meanwhile count as having come
// together, and a sequence is not torn apart because the editor was slow to
// read its rest (a read may also get only part of what was sent).
bool ReadAvailable() {
  if (PendingCount == PendingCapacity) return true;
  KeyTime checked = Now();
  struct pollfd input = {STDIN_FILENO, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) {
    InputEmptyAt = checked;
    return true;
  }
  if (!(input.revents & POLLIN)) return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
  // One read, decoded before the next.
  size_t room = static_cast<size_t>(PendingCapacity - PendingCount);
  ssize_t n = read(STDIN_FILENO, PendingBytes + PendingCount, room);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  for (ssize_t i = 0; i < n; ++i) PendingTimes[PendingCount + i] = InputEmptyAt;
  PendingCount += static_cast<int>(n);
  return true;
}

// Decodes the pending bytes into keys, as far as they can be decided now
// and the key queue has room; sets pushed when a key went into the queue.
// Returns how long to wait before a pending Esc or part of a sequence can be
// decided, or zero.
KeyTime DecodePending(bool& pushed) {
  KeyTime now = Now();
  while (PendingCount > 0 && KeyRoom() >= 2) {
    auto count = static_cast<size_t>(PendingCount);
    DecodedKey d = DecodeKey(Decoder, std::span<const uint8_t>(PendingBytes, count),
                             std::span<const KeyTime>(PendingTimes, count), now, Decoding);
    if (d.Consumed == 0) return d.Wait;
    PendingCount -= d.Consumed;
    std::memmove(PendingBytes, PendingBytes + d.Consumed, static_cast<size_t>(PendingCount));
    std::memmove(PendingTimes, PendingTimes + d.Consumed,
                 static_cast<size_t>(PendingCount) * sizeof(KeyTime));
    if (d.Key.Count == 1 && d.Key.Bytes[0] == key::CtrlC) {
      RequestBreak();  // Ctrl-C is Ctrl-Break
      return KeyTime{0};
    }
    for (int i = 0; i < d.Key.Count; ++i) PushKey(d.Key.Bytes[i]);
    pushed = pushed || d.Key.Count > 0;
  }
  return KeyTime{0};
}

// After a SIGWINCH: ncurses learns the new size, and everything is drawn again.
void FollowResize(const Screen& screen) {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resizeterm(size.ws_row, size.ws_col);
  ShownValid = false;
  Present(screen);
}

// Moves what has come in into the key queue; as DecodePending.
KeyTime TakeInput(const Screen& screen, bool& pushed) {
  FollowResize(screen);
  if (!ReadAvailable()) {
    RequestBreak();  // the terminal is gone: a hang-up
    return KeyTime{0};
  }
  return DecodePending(pushed);
}

}  // namespace

const char* Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "standard input and output must be a terminal.";
  std::setlocale(LC_ALL, "");
  Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  HaveShellModes = tcgetattr(STDIN_FILENO, &ShellModes) == 0;
  // newterm, unlike initscr, returns on an unknown terminal type.
  if (newterm(nullptr, stdout, stdin) == nullptr)
    return "the terminal type in TERM is not known here.";
  raw();  // control keys, Ctrl-S and Ctrl-C among them, arrive as keys
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the key decoder reads the keys
  intrflush(stdscr, FALSE);
  FetchEntryKeys();
  Decoding.Utf8 = Utf8;
  Decoding.EscapeDelay = EscapeDelayFrom(std::getenv("ESCDELAY"));
  Decoder = DecoderState{};
  PendingCount = 0;
  InputEmptyAt = Now();
  SetUpColours();
  IsOpen = true;
  ShownValid = false;
  ShowingNotice = false;
  BellsRung = 0;
  InstallCrashRestore();
  return nullptr;
}

void Close() {
  if (!IsOpen) return;
  IsOpen = false;
  endwin();
}

void Present(const Screen& screen) {
  if (!IsOpen) return;
  if (TooSmall()) {
    ShowSizeNotice();
    return;
  }
  if (ShowingNotice) {
    erase();
    ShowingNotice = false;
  }
  int rows = LINES < ScreenRows ? LINES : ScreenRows;
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= ScreenColumns; ++column) {
      const Cell& cell = screen.At(column, row);
      if (ShownValid && cell == Shown.At(column, row)) continue;
      DrawCell(column, row, cell);
      Shown.At(column, row) = cell;
    }
  }
  ShownValid = true;
  if (screen.Bells != BellsRung) {
    beep();
    BellsRung = screen.Bells;
  }
  if (screen.CursorRow <= rows) move(screen.CursorRow - 1, screen.CursorColumn - 1);
  refresh();
}

void ReadInput(const Screen& screen, bool wait) {
  if (!IsOpen) return;
  bool pushed = false;
  if (!wait) {
    TakeInput(screen, pushed);
    return;
  }
  Present(screen);
  // Signals stay blocked except inside ppoll, so that none can slip in
  // between looking at the flags and going to sleep.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  AddBreakSignals(blocked);
  sigaddset(&blocked, SIGWINCH);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  for (;;) {
    KeyTime wait = TakeInput(screen, pushed);
    if (BreakRequested || pushed) break;
    // Sleep until input comes, a signal, or a pending Esc can be decided.
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    struct timespec timeout = {static_cast<time_t>(wait.count() / 1000000),
                               static_cast<long>(wait.count() % 1000000) * 1000L};
    ppoll(&input, 1, wait.count() > 0 ? &timeout : nullptr, &previous);
    InputEmptyAt = Now();  // whatever is there now has just come
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace console::terminal
