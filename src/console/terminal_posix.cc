// The console's screen and keyboard on a real terminal; the only file that
// talks to it. Capabilities come from terminfo; the update writer
// (terminal_output.cc) works out the bytes of each update into one fixed
// buffer, which one write() sends; the bytes typed are read raw and turned
// into PC keys by the key decoder (key_decoder.cc).
//
// Both directions are non-blocking and wait in ppoll with the break signals
// let through, so no read or write outlasts a signal. Signal handlers only
// set flags; the flags are acted on where the program draws or waits.
#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "console/break_request.h"
#include "console/code_page.h"
#include "console/console.h"
#include "console/console_internal.h"
#include "console/key_decoder.h"
#include "console/pc_keys.h"
#include "console/terminal_output.h"

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

namespace console::terminal {

namespace {

constexpr int MinimumColumns = ScreenColumns;
constexpr int MinimumRows = 22;  // the editor draws on rows 1 to 22
// While a break is pending, output that the terminal has not taken for
// this long is dropped, so that a stalled terminal cannot hold the program.
constexpr KeyTime StalledOutputLimit = std::chrono::milliseconds(500);
// No wait in ppoll lasts longer than this; the flags are looked at again.
constexpr int LongestWaitMs = 1000;

bool IsOpen = false;

// The descriptors' flags as the shell had them; the editor adds O_NONBLOCK.
int ShellInputFlags = -1;
int ShellOutputFlags = -1;

// The terminal's modes as the shell had them, and as the editor wants them.
struct termios ShellModes;
struct termios EditorModes;
bool HaveShellModes = false;

// The update writer and the one buffer every update is built in. An update
// of the whole screen in changing colours stays well within it.
Output Writer;
char BufferBytes[1 << 16];
OutputBuffer Buffer;

// Taking over and giving back, prepared at start so that the crash path
// only has to write them.
char EnterSequence[256];
size_t EnterLength = 0;
bool Entered = false;  // the enter sequence has gone out
char LeaveSequence[256];
volatile std::sig_atomic_t LeaveLength = 0;

bool NoticeShown = false;
char NoticeText[160];

// Set by signal handlers.
volatile std::sig_atomic_t ResizePending = 0;
volatile std::sig_atomic_t StopPending = 0;
volatile std::sig_atomic_t ContinuePending = 0;

// Keys: the bytes read and not yet decoded, with the times they came.
constexpr size_t PendingRoom = 256;
uint8_t PendingBytes[PendingRoom];
KeyTime PendingTimes[PendingRoom];
size_t PendingCount = 0;
KeyTime DecodeAgainAt{-1};  // the decoder waits for more bytes or this time
KeyTime InputEmptyAt{};     // see ReadAvailable
DecoderState KeyState;
constexpr size_t MaxEntryKeys = 64;
EntryKey EntryKeys[MaxEntryKeys];
DecoderSettings KeySettings;

// The signals that must not slip in between looking at the flags and
// going to sleep: blocked except inside ppoll.
// Besides these, every break signal (AddBreakSignals).
constexpr int WakingSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction PreviousCrashActions[std::size(CrashSignals)];

// The monotonic clock, read without the C++ runtime's clock.
KeyTime Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return KeyTime{t.tv_sec * 1000000L + t.tv_nsec / 1000L};
}

// Sleeps in ppoll until the descriptor is ready, a signal comes, or
// timeoutMs passes (-1: no limit), with the waking signals let through;
// not at all when a flag is already set, unless evenIfFlagged. Returns the
// poll events, 0 when none.
short Wait(int fd, short events, int timeoutMs, bool evenIfFlagged = false) {
  sigset_t blocked, previous, open;
  sigemptyset(&blocked);
  AddBreakSignals(blocked);
  for (int sig : WakingSignals) sigaddset(&blocked, sig);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  open = previous;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&blocked, sig) == 1) sigdelset(&open, sig);
  short got = 0;
  if (evenIfFlagged || (!BreakRequested && !ResizePending && !StopPending && !ContinuePending)) {
    if (timeoutMs < 0 || timeoutMs > LongestWaitMs) timeoutMs = LongestWaitMs;
    struct timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    struct pollfd p = {fd, events, 0};
    if (ppoll(&p, 1, &limit, &open) > 0) got = p.revents;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return got;
}

// ---- Writing out

// Output stops for good once the terminal has taken nothing for
// StalledOutputLimit while a break was pending.
bool OutputDropped = false;
KeyTime StalledSince{-1};

// Writes all of it unless the terminal is gone or output was dropped.
void WriteAll(const char* bytes, size_t length) {
  while (length > 0 && !OutputDropped) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
      StalledSince = KeyTime{-1};
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;  // the terminal is gone; a hang-up follows
    if (BreakRequested) {
      if (StalledSince.count() < 0) StalledSince = Now();
      if (Now() - StalledSince >= StalledOutputLimit) {
        OutputDropped = true;
        return;
      }
    }
    // Output waits out a resize or a stop; a break only shortens the wait.
    short got = Wait(STDOUT_FILENO, POLLOUT, BreakRequested ? 50 : LongestWaitMs, true);
    if (got & (POLLHUP | POLLERR | POLLNVAL)) return;
  }
}

void FlushBuffer(OutputBuffer& b) {
  WriteAll(b.Data, b.Length);
  b.Length = 0;
}

// ---- Capabilities

const char* String(const char* name) {
  char* s = tigetstr(name);
  return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

Capabilities LoadCapabilities() {
  Capabilities c;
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

void AddTo(char* to, size_t room, size_t& length, const char* s) {
  if (s == nullptr) return;
  size_t n = std::strlen(s);
  if (length + n > room) return;
  std::memcpy(to + length, s, n);
  length += n;
}

// On leaving, a terminal without an alternate screen keeps the editor's
// last screen, and the shell goes on from its last row.
void PrepareLeaveSequence() {
  char sequence[sizeof LeaveSequence];
  size_t length = 0;
  AddTo(sequence, sizeof sequence, length, String("sgr0"));
  if (String("rmcup") == nullptr && Writer.Caps.CursorAddress != nullptr)
    AddTo(sequence, sizeof sequence, length, tiparm(Writer.Caps.CursorAddress, Writer.Rows - 1, 0));
  AddTo(sequence, sizeof sequence, length, String("rmcup"));
  // The crash path may read it at any moment: never half written.
  LeaveLength = 0;
  std::memcpy(LeaveSequence, sequence, length);
  LeaveLength = static_cast<std::sig_atomic_t>(length);
}

// The keypad is left in the mode the shell had (normal mode), so that its
// digits stay digits; the key decoder knows both forms of the cursor keys.
void PrepareEnterSequence() {
  EnterLength = 0;
  AddTo(EnterSequence, sizeof EnterSequence, EnterLength, String("smcup"));
}

// A terminal type as it may be shown in a sentence: printable and short.
const char* Printable(const char* term) {
  static char shown[48];
  size_t i = 0;
  for (; term[i] != 0 && i + 1 < sizeof shown; ++i)
    shown[i] = term[i] > 32 && term[i] < 127 ? term[i] : '?';
  shown[i] = 0;
  return shown;
}

// ---- Size

void ReadSize() {
  struct winsize size {};
  int height = 0, width = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    height = size.ws_row;
    width = size.ws_col;
  }
  if (height <= 0) height = tigetnum("lines");
  if (width <= 0) width = tigetnum("cols");
  Writer.Rows = height > 0 ? height : 24;
  Writer.Columns = width > 0 ? width : ScreenColumns;
}

bool TooSmall() {
  return Writer.Columns < MinimumColumns || Writer.Rows < MinimumRows;
}

void ShowSizeNotice() {
  int length = std::snprintf(NoticeText, sizeof NoticeText,
                             "Please make this window at least %d columns wide and %d rows high "
                             "(it is %d x %d).",
                             MinimumColumns, MinimumRows, Writer.Columns, Writer.Rows);
  AppendNotice(Writer, std::string_view(NoticeText, static_cast<size_t>(length)));
  NoticeShown = true;
}

// ---- Taking over and giving back

// The editor's modes, non-blocking descriptors, and a full redraw with the
// enter sequence in front.
void TakeTerminal() {
  if (HaveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &EditorModes);
  if (ShellInputFlags != -1) fcntl(STDIN_FILENO, F_SETFL, ShellInputFlags | O_NONBLOCK);
  if (ShellOutputFlags != -1) fcntl(STDOUT_FILENO, F_SETFL, ShellOutputFlags | O_NONBLOCK);
  Entered = false;
  ForgetShown(Writer);
  NoticeShown = false;
}

// Async-signal-safe: the crash path uses it too. The modes change at once,
// not after the output drains, which a stalled terminal never does. When
// output was dropped, the descriptors stay non-blocking, or the last words
// written on the way out would hang on that terminal.
void RestoreShellSettings() {
  if (HaveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &ShellModes);
  if (OutputDropped) return;
  if (ShellInputFlags != -1) fcntl(STDIN_FILENO, F_SETFL, ShellInputFlags);
  if (ShellOutputFlags != -1) fcntl(STDOUT_FILENO, F_SETFL, ShellOutputFlags);
}

void GiveBackTerminal() {
  if (Entered) WriteAll(LeaveSequence, LeaveLength);
  Entered = false;
  RestoreShellSettings();
}

void RestoreAfterCrash() {
  if (!IsOpen) return;
  IsOpen = false;
  // Still non-blocking: a stalled terminal cannot hold the crash.
  [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, LeaveSequence, LeaveLength);
  RestoreShellSettings();
}

void OnCrashSignal(int sig) {
  RestoreAfterCrash();
  for (size_t i = 0; i < std::size(CrashSignals); ++i) {
    if (CrashSignals[i] == sig) sigaction(sig, &PreviousCrashActions[i], nullptr);
  }
  raise(sig);
}

void OnResize(int) {
  ResizePending = 1;
}
void OnStop(int) {
  StopPending = 1;
}
void OnContinue(int) {
  ContinuePending = 1;
}

void InstallHandlers() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnCrashSignal;
  for (size_t i = 0; i < std::size(CrashSignals); ++i)
    sigaction(CrashSignals[i], &action, &PreviousCrashActions[i]);
  action.sa_handler = OnResize;
  sigaction(SIGWINCH, &action, nullptr);
  action.sa_handler = OnStop;
  sigaction(SIGTSTP, &action, nullptr);
  action.sa_handler = OnContinue;
  sigaction(SIGCONT, &action, nullptr);
}

// Gives the terminal back, stops as a stop key would, and takes the
// terminal again when continued.
void Suspend() {
  StopPending = 0;
  GiveBackTerminal();
  raise(SIGSTOP);
  ContinuePending = 1;
}

// Acts on what the signal handlers noted. After any stop (by SIGSTOP too,
// which cannot be caught) the shell may have changed the terminal: it is
// taken again as at start and drawn in full.
void ServiceSignals() {
  if (StopPending) Suspend();
  if (ContinuePending) {
    ContinuePending = 0;
    TakeTerminal();
    ResizePending = 1;  // the window may have changed meanwhile
  }
  if (ResizePending) {
    ResizePending = 0;
    ReadSize();
    ForgetShown(Writer);
    NoticeShown = false;
    PrepareLeaveSequence();
  }
}

void SetEditorModes() {
  EditorModes = ShellModes;
  // Every key arrives as it is typed, Ctrl-C, Ctrl-S and Ctrl-Z among them,
  // and output goes out as it is, without a carriage return added.
  EditorModes.c_iflag &= ~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  EditorModes.c_oflag &= ~OPOST;
  EditorModes.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  EditorModes.c_cc[VMIN] = 1;
  EditorModes.c_cc[VTIME] = 0;
}

// ---- Keys

// The terminal type's own key strings, for the decoder.
void LoadEntryKeys(bool utf8) {
  size_t count = 0;
  for (const EntryCapability& c : EntryCapabilities()) {
    if (count == MaxEntryKeys) break;
    EntryKeys[count++] = {String(c.Name), c.Key};
  }
  KeySettings.Entry = std::span<const EntryKey>(EntryKeys, count);
  KeySettings.Utf8 = utf8;
  KeySettings.EscapeDelay = EscapeDelayFrom(std::getenv("ESCDELAY"));
}

// Reads once what the terminal has, without waiting. The decoder reads
// again before each key, so a sequence that one read cut short is completed
// from what the kernel already holds.
//
// A byte's time is the last moment the input was seen empty: when it came
// if the program was waiting for it, and no later than it came if the
// program was busy. So bytes that queued up meanwhile count as having come
// together, and a sequence is not torn apart because the editor was slow to
// read its rest (a read may also get only part of what was sent).
void ReadAvailable() {
  if (PendingCount == PendingRoom) return;
  KeyTime checked = Now();
  ssize_t n = read(STDIN_FILENO, PendingBytes + PendingCount, PendingRoom - PendingCount);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
    if (errno == EAGAIN) InputEmptyAt = checked;
    return;
  }
  if (n <= 0) {
    RequestBreak();  // the terminal is gone: a hang-up
    return;
  }
  for (ssize_t i = 0; i < n; ++i)
    PendingTimes[PendingCount + static_cast<size_t>(i)] = InputEmptyAt;
  PendingCount += static_cast<size_t>(n);
}

// Hands decoded keys to the console while it has room. While the notice
// hides the screen, keys are dropped; Ctrl-C still breaks. True if a key or
// a break was handed on.
bool DecodePending() {
  bool any = false;
  DecodeAgainAt = KeyTime{-1};
  while (PendingCount > 0 && KeyRoom() >= 2 && !BreakRequested) {
    // What the kernel already holds belongs to the bytes pending here: an
    // Esc at the end of one read must not time out alone while the rest of
    // its sequence waits unread, as it would when the program was slow to
    // get back to its input.
    ReadAvailable();
    KeyTime now = Now();
    DecodedKey d =
        DecodeKey(KeyState, std::span<const uint8_t>(PendingBytes, PendingCount),
                  std::span<const KeyTime>(PendingTimes, PendingCount), now, KeySettings);
    if (d.Consumed == 0) {
      DecodeAgainAt = now + d.Wait;
      break;
    }
    size_t used = static_cast<size_t>(d.Consumed);
    PendingCount -= used;
    std::memmove(PendingBytes, PendingBytes + used, PendingCount);
    std::memmove(PendingTimes, PendingTimes + used, PendingCount * sizeof(KeyTime));
    if (d.Key.Count == 1 && d.Key.Bytes[0] == key::CtrlC) {
      RequestBreak();  // Ctrl-C is Ctrl-Break
      return true;
    }
    if (NoticeShown) continue;
    for (int i = 0; i < d.Key.Count; ++i) PushKey(d.Key.Bytes[i]);
    any = any || d.Key.Count > 0;
  }
  return any;
}

}  // namespace

const char* Open() {
  static char problem[128];
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "standard input and output must be a terminal.";
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) return "TERM does not name a terminal type.";
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
    std::snprintf(problem, sizeof problem, "the terminal type \"%s\" is not known here.",
                  Printable(term));
    return problem;
  }
  Capabilities caps = LoadCapabilities();
  if (caps.CursorAddress == nullptr) {
    std::snprintf(problem, sizeof problem, "the terminal type \"%s\" cannot place the cursor.",
                  Printable(term));
    return problem;
  }
  SetUpOutput(Writer, caps, utf8);
  Buffer.Data = BufferBytes;
  Buffer.Capacity = sizeof BufferBytes;
  Buffer.Length = 0;
  Buffer.Flush = FlushBuffer;
  Writer.Buffer = &Buffer;
  LoadEntryKeys(utf8);
  InputEmptyAt = Now();
  ReadSize();
  PrepareEnterSequence();
  PrepareLeaveSequence();
  HaveShellModes = tcgetattr(STDIN_FILENO, &ShellModes) == 0;
  SetEditorModes();
  ShellInputFlags = fcntl(STDIN_FILENO, F_GETFL);
  ShellOutputFlags = fcntl(STDOUT_FILENO, F_GETFL);
  InstallHandlers();
  IsOpen = true;
  TakeTerminal();
  return nullptr;
}

void Close() {
  if (!IsOpen) return;
  IsOpen = false;
  GiveBackTerminal();
}

void Present(const Screen& screen) {
  if (!IsOpen) return;
  ServiceSignals();
  if (!Entered) {
    AppendBytes(Writer, std::string_view(EnterSequence, EnterLength));
    Entered = true;
  }
  if (TooSmall()) {
    if (!NoticeShown) ShowSizeNotice();
  } else {
    NoticeShown = false;
    AppendUpdate(Writer, screen);
  }
  FlushBuffer(Buffer);
}

void ReadInput(const Screen& screen, bool wait) {
  if (!IsOpen) return;
  if (ResizePending || StopPending || ContinuePending) Present(screen);
  ReadAvailable();
  if (DecodePending() || !wait) return;
  Present(screen);
  while (!BreakRequested) {
    int timeoutMs = -1;
    if (DecodeAgainAt.count() >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(DecodeAgainAt - Now());
      timeoutMs = left.count() < 0 ? 0 : static_cast<int>(left.count());
    }
    short got = Wait(STDIN_FILENO, POLLIN, timeoutMs);
    InputEmptyAt = Now();  // whatever is there now has just come
    if (got & (POLLHUP | POLLERR | POLLNVAL)) RequestBreak();  // the terminal is gone
    // A resize before the keys behind it: they count for the new screen.
    if (ResizePending || StopPending || ContinuePending) Present(screen);
    ReadAvailable();
    if (DecodePending()) return;
  }
}

}  // namespace console::terminal
