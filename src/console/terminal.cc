// The console's screen and keyboard on a real terminal, through the
// wide-character ncurses. This file and terminal_keys.cc are the only ones
// that talk to the terminal.
//
// The model is shown by writing the cells that changed since the last update
// into ncurses, whose refresh then sends only the difference.
#include "console/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>

#include "console/break_request.h"
#include "console/code_page.h"
#include "console/console.h"
#include "console/terminal_keys.h"

namespace console::terminal {

namespace {

constexpr int MinimumColumns = ScreenColumns;
constexpr int MinimumRows = 22;  // the editor draws on rows 1 to 22
constexpr int DefaultEscapeDelayMs = 25;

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

// Terminals that ignore the keypad mode that ncurses asks for send the
// cursor keys in their other form; ncurses knows only the terminfo one.
void DefineOtherCursorKeySequences() {
  const struct {
    const char* sequence;
    int key;
  } others[] = {{"\x1b[A", KEY_UP},   {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT},
                {"\x1b[D", KEY_LEFT}, {"\x1b[H", KEY_HOME}, {"\x1b[F", KEY_END},
                {"\x1bOA", KEY_UP},   {"\x1bOB", KEY_DOWN}, {"\x1bOC", KEY_RIGHT},
                {"\x1bOD", KEY_LEFT}, {"\x1bOH", KEY_HOME}, {"\x1bOF", KEY_END}};
  for (const auto& o : others) {
    if (key_defined(o.sequence) == 0) define_key(o.sequence, o.key);
  }
}

void PushKeyBytes(const KeyBytes& key) {
  for (int i = 0; i < key.Count; ++i) PushKey(key.Bytes[i]);
}

// Takes what ncurses has for us without waiting; true if anything came.
bool DrainInput(const Screen& screen) {
  bool any = false;
  nodelay(stdscr, TRUE);
  wint_t ch;
  int kind;
  // Keys beyond the queue's room wait in ncurses and the kernel.
  while (KeyRoom() >= 2 && (kind = get_wch(&ch)) != ERR) {
    any = true;
    if (kind == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) {
        ShownValid = false;
        Present(screen);
        continue;
      }
      PushKeyBytes(DecodeKeyCode(static_cast<int>(ch)));
    } else if (ch == 3) {
      RequestBreak();  // Ctrl-C is Ctrl-Break
      return true;
    } else if (ch == 27) {
      // An Esc with a digit right behind it is an Alt+digit chord.
      wint_t next;
      int nextKind = get_wch(&next);
      if (nextKind == OK) {
        KeyBytes alt = DecodeAltDigit(static_cast<char32_t>(next));
        if (alt.Count > 0) {
          PushKeyBytes(alt);
        } else {
          PushKey(27);
          unget_wch(static_cast<wchar_t>(next));
        }
      } else {
        PushKey(27);
        if (nextKind == KEY_CODE_YES) ungetch(static_cast<int>(next));
      }
    } else {
      PushKeyBytes(DecodeCharacter(static_cast<char32_t>(ch)));
    }
  }
  return any;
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
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(DefaultEscapeDelayMs);
  raw();  // control keys, Ctrl-S and Ctrl-C among them, arrive as keys
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  DefineOtherCursorKeySequences();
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
  if (!wait) {
    DrainInput(screen);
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
  while (!BreakRequested && !DrainInput(screen)) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    if (ppoll(&input, 1, nullptr, &previous) > 0 &&
        (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
      RequestBreak();  // the terminal is gone: a hang-up
    }
    // After a signal ncurses learns of a resize at the next get_wch.
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace console::terminal
