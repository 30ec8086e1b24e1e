// The console's screen and keyboard on a POSIX terminal; the only file that
// talks to it. Capabilities come from terminfo; the update writer
// (terminal_output.cc) works out the bytes of each update into one fixed
// buffer, which one write() sends; the bytes typed are read raw and turned
// into PC keys by the key decoder (key_decoder.cc).
//
// Both directions are non-blocking and wait in ppoll with the break signals
// let through, so no read or write outlasts a signal. Signal handlers only
// set flags; the flags are acted on where the console draws or waits.
#include "console/terminal_posix.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/pc_keys.h"
#include "console/size_notice.h"
#include "console/system_terminal.h"
#include "signals/break_request.h"
#include "signals/break_signals.h"
#include "signals/crash_cleanup.h"

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

namespace console {

namespace {

// While a break is pending, output that the terminal has not taken for
// this long is dropped, so that a stalled terminal cannot hold the program.
constexpr KeyTime StalledOutputLimit = std::chrono::milliseconds(500);
// No timed wait in ppoll lasts longer than this; the flags are looked at
// again. A wait for keys with nothing pending has no limit: the signals
// that matter wake it.
constexpr int LongestWaitMs = 1000;

// The signals that must not slip in between looking at the flags and
// going to sleep: blocked except inside ppoll.
// Besides these, every break signal (AddBreakSignals).
constexpr int WakingSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The signals the terminal handles itself, in the order of its
// previousActions_. The crash signals have the crash path
// (signals/crash_cleanup.h), which runs this terminal's give-back first.
constexpr int HandledSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

// The one piece of this terminal's state outside its object: a signal
// handler is given nothing but the signal, so it reaches the terminal that
// installed it through this. The crash handler needs the prepared leave
// sequence and the shell's settings, and the others set the terminal's
// flags. Set before the handlers are installed, cleared after they are
// given back.
std::atomic<PosixTerminal*> HandlingTerminal{nullptr};
static_assert(std::atomic<PosixTerminal*>::is_always_lock_free,
              "a signal handler may only read a lock-free atomic");

// The monotonic clock, read without the C++ runtime's clock.
KeyTime Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return KeyTime{t.tv_sec * 1000000L + t.tv_nsec / 1000L};
}

// ---- Capabilities

const char* String(const char* name) {
  char* s = tigetstr(name);
  return s == reinterpret_cast<char*>(-1) ? nullptr : s;
}

bool Flag(const char* name) {
  return tigetflag(name) > 0;
}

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

// Adds a capability string, its padding taken out, if it fits whole.
void AddTo(char* to, size_t room, size_t& length, const char* s) {
  if (s == nullptr || length >= room) return;
  int n = WithoutPadding(s, to + length, room - length);
  if (n >= 0) length += static_cast<size_t>(n);
}

// A terminal type as it may be shown in a sentence: printable and short.
struct PrintableTerm {
  char Text[48];
};
PrintableTerm Printable(const char* term) {
  PrintableTerm shown;
  size_t i = 0;
  for (; term[i] != 0 && i + 1 < sizeof shown.Text; ++i)
    shown.Text[i] = term[i] > 32 && term[i] < 127 ? term[i] : '?';
  shown.Text[i] = 0;
  return shown;
}

}  // namespace

std::unique_ptr<Terminal> MakeSystemTerminal() {
  return std::make_unique<PosixTerminal>();
}

// ---- Waiting

bool PosixTerminal::SignalsPending() const {
  return resizePending_ || stopPending_ || continuePending_;
}

bool PosixTerminal::BreakSeen() const {
  return BreakRequested || gone_;
}

// Sleeps in ppoll until the descriptor is ready, a signal comes, or
// timeoutMs passes (-1: no limit), with the waking signals let through;
// not at all when a flag is already set, unless evenIfFlagged. Returns the
// poll events, 0 when none.
short PosixTerminal::Wait(int fd, short events, int timeoutMs, bool evenIfFlagged) {
  sigset_t blocked, previous, open;
  sigemptyset(&blocked);
  AddBreakSignals(blocked);
  for (int sig : WakingSignals) sigaddset(&blocked, sig);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  open = previous;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sigismember(&blocked, sig) == 1) sigdelset(&open, sig);
  short got = 0;
  if (evenIfFlagged || (!BreakRequested && !SignalsPending())) {
    if (timeoutMs > LongestWaitMs) timeoutMs = LongestWaitMs;
    struct timespec limit = {timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    struct pollfd p = {fd, events, 0};
    if (ppoll(&p, 1, timeoutMs < 0 ? nullptr : &limit, &open) > 0) got = p.revents;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return got;
}

// ---- Writing out

// Writes all of it unless the terminal is gone or output was dropped.
void PosixTerminal::WriteAll(const char* bytes, size_t length) {
  while (length > 0 && !outputDropped_) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<size_t>(n);
      stalledSince_ = KeyTime{-1};
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return;  // the terminal is gone; a hang-up follows
    if (BreakSeen()) {
      if (stalledSince_.count() < 0) stalledSince_ = Now();
      if (Now() - stalledSince_ >= StalledOutputLimit) {
        outputDropped_ = true;
        return;
      }
    }
    // Output waits out a resize or a stop; a break only shortens the wait.
    short got = Wait(STDOUT_FILENO, POLLOUT, BreakSeen() ? 50 : LongestWaitMs, true);
    if (got & (POLLHUP | POLLERR | POLLNVAL)) return;
  }
}

void PosixTerminal::FlushBuffer(OutputBuffer& buffer) {
  static_cast<PosixTerminal*>(buffer.Owner)->WriteAll(buffer.Data, buffer.Length);
  buffer.Length = 0;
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
  if (String("rmcup") == nullptr && writer_.Caps.CursorAddress != nullptr)
    AddTo(sequence, sizeof sequence, length,
          tiparm(writer_.Caps.CursorAddress, writer_.Rows - 1, 0));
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

// Async-signal-safe.
void PosixTerminal::RestoreAfterCrash() {
  if (!open_) return;
  open_ = false;
  // Still non-blocking: a stalled terminal cannot hold the crash.
  if (entered_) {
    [[maybe_unused]] ssize_t n = write(STDOUT_FILENO, leaveSequence_, leaveLength_);
  }
  RestoreShellSettings();
}

// ---- Signals

void PosixTerminal::OnCrash() {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->RestoreAfterCrash();
}

void PosixTerminal::OnResize(int) {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->resizePending_ = 1;
}
void PosixTerminal::OnStop(int) {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->stopPending_ = 1;
}
void PosixTerminal::OnContinue(int) {
  if (PosixTerminal* terminal = HandlingTerminal.load()) terminal->continuePending_ = 1;
}

// Once for the terminal's life, however often it is opened.
void PosixTerminal::InstallHandlers() {
  static_assert(std::size(HandledSignals) == HandledSignalCount);
  if (handlersInstalled_) return;
  HandlingTerminal.store(this);
  handlersInstalled_ = true;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < HandledSignalCount; ++i) {
    int sig = HandledSignals[i];
    action.sa_handler = sig == SIGWINCH ? OnResize : sig == SIGTSTP ? OnStop : OnContinue;
    sigaction(sig, &action, &previousActions_[i]);
  }
  SetCrashRestore(OnCrash);
  InstallCrashHandlers();
}

void PosixTerminal::RestoreHandlers() {
  if (!handlersInstalled_) return;
  for (size_t i = 0; i < HandledSignalCount; ++i)
    sigaction(HandledSignals[i], &previousActions_[i], nullptr);
  handlersInstalled_ = false;
  SetCrashRestore(nullptr);
  PosixTerminal* self = this;
  HandlingTerminal.compare_exchange_strong(self, nullptr);
}

// Gives the terminal back, stops as a stop key would, and takes the
// terminal again when continued.
void PosixTerminal::Suspend() {
  stopPending_ = 0;
  GiveBackTerminal();
  raise(SIGSTOP);
  continuePending_ = 1;
}

// Acts on what the signal handlers noted. After any stop (by SIGSTOP too,
// which cannot be caught) the shell may have changed the terminal: it is
// taken again as at start and drawn in full.
void PosixTerminal::ServiceSignals() {
  if (stopPending_) Suspend();
  if (continuePending_) {
    continuePending_ = 0;
    TakeTerminal();
    resizePending_ = 1;  // the window may have changed meanwhile
  }
  if (resizePending_) {
    resizePending_ = 0;
    ReadSize();
    ForgetShown(writer_);
    noticeShown_ = false;
    PrepareLeaveSequence();
  }
}

// ---- Size

void PosixTerminal::ReadSize() {
  struct winsize size {};
  int height = 0, width = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    height = size.ws_row;
    width = size.ws_col;
  }
  if (height <= 0) height = tigetnum("lines");
  if (width <= 0) width = tigetnum("cols");
  writer_.Rows = height > 0 ? height : 24;
  writer_.Columns = width > 0 ? width : ScreenColumns;
}

bool PosixTerminal::TooSmall() const {
  return TooSmallWindow(writer_.Columns, writer_.Rows);
}

void PosixTerminal::ShowSizeNotice() {
  AppendNotice(writer_, SizeRequestFor(writer_.Columns, writer_.Rows).View(), SizeNoticeWayOut);
  noticeShown_ = true;
}

// ---- Keys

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

// Reads once what the terminal has, without waiting. The decoder reads
// again before each key, so a sequence that one read cut short is completed
// from what the kernel already holds.
//
// A byte's time is the last moment the input was seen empty: when it came
// if the program was waiting for it, and no later than it came if the
// program was busy. So bytes that queued up meanwhile count as having come
// together, and a sequence is not torn apart because the editor was slow to
// read its rest (a read may also get only part of what was sent).
void PosixTerminal::ReadAvailable() {
  if (pendingCount_ == PendingRoom) return;
  KeyTime checked = Now();
  ssize_t n = read(STDIN_FILENO, pendingBytes_ + pendingCount_, PendingRoom - pendingCount_);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
    if (errno == EAGAIN) inputEmptyAt_ = checked;
    return;
  }
  if (n <= 0) {
    gone_ = true;  // the terminal is gone: a hang-up
    return;
  }
  for (ssize_t i = 0; i < n; ++i)
    pendingTimes_[pendingCount_ + static_cast<size_t>(i)] = inputEmptyAt_;
  pendingCount_ += static_cast<size_t>(n);
}

// Hands decoded keys to the queue while it has room for a whole key. While
// the notice hides the screen, keys are dropped; Ctrl-C still breaks, and
// Esc asks to leave. Break for Ctrl-C or a gone terminal, LeaveAsked for
// that Esc, Keys if a key was queued.
InputEvent PosixTerminal::DecodePending(KeyQueue& keys) {
  bool any = false;
  decodeAgainAt_ = KeyTime{-1};
  while (pendingCount_ > 0 && keys.Room() >= 2 && !BreakSeen()) {
    // What the kernel already holds belongs to the bytes pending here: an
    // Esc at the end of one read must not time out alone while the rest of
    // its sequence waits unread, as it would when the program was slow to
    // get back to its input.
    ReadAvailable();
    KeyTime now = Now();
    DecodedKey d =
        DecodeKey(keyState_, std::span<const uint8_t>(pendingBytes_, pendingCount_),
                  std::span<const KeyTime>(pendingTimes_, pendingCount_), now, keySettings_);
    if (d.Consumed == 0) {
      decodeAgainAt_ = now + d.Wait;
      break;
    }
    size_t used = static_cast<size_t>(d.Consumed);
    pendingCount_ -= used;
    std::memmove(pendingBytes_, pendingBytes_ + used, pendingCount_);
    std::memmove(pendingTimes_, pendingTimes_ + used, pendingCount_ * sizeof(KeyTime));
    if (d.Key.Count == 1 && d.Key.Bytes[0] == key::CtrlC) return InputEvent::Break;
    if (noticeShown_) {
      if (d.Key.Count == 1 && d.Key.Bytes[0] == key::Esc) return InputEvent::LeaveAsked;
      continue;
    }
    for (int i = 0; i < d.Key.Count; ++i) keys.Push(d.Key.Bytes[i]);
    any = any || d.Key.Count > 0;
  }
  if (gone_) return InputEvent::Break;
  return any ? InputEvent::Keys : InputEvent::None;
}

// What the terminal has now. A resize, stop or continue goes before the keys
// behind it, so that they count for the new screen.
InputEvent PosixTerminal::TakeInput(KeyQueue& keys) {
  if (SignalsPending()) return InputEvent::Redraw;
  ReadAvailable();
  return DecodePending(keys);
}

// ---- The seam

PosixTerminal::~PosixTerminal() {
  Close();
  RestoreHandlers();
}

const char* PosixTerminal::Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "standard input and output must be a terminal.";
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0) return "TERM does not name a terminal type.";
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != 0) {
    std::snprintf(problem_, sizeof problem_, "the terminal type \"%s\" is not known here.",
                  Printable(term).Text);
    return problem_;
  }
  TerminalCapabilities caps = LoadCapabilities();
  if (caps.CursorAddress == nullptr) {
    std::snprintf(problem_, sizeof problem_, "the terminal type \"%s\" cannot place the cursor.",
                  Printable(term).Text);
    return problem_;
  }
  SetUpOutput(writer_, caps, utf8);
  buffer_.Data = bufferBytes_;
  buffer_.Capacity = sizeof bufferBytes_;
  buffer_.Length = 0;
  buffer_.Flush = FlushBuffer;
  buffer_.Owner = this;
  writer_.Buffer = &buffer_;
  LoadEntryKeys(utf8);
  inputEmptyAt_ = Now();
  ReadSize();
  PrepareEnterSequence();
  PrepareLeaveSequence();
  haveShellModes_ = tcgetattr(STDIN_FILENO, &shellModes_) == 0;
  SetEditorModes();
  shellInputFlags_ = fcntl(STDIN_FILENO, F_GETFL);
  shellOutputFlags_ = fcntl(STDOUT_FILENO, F_GETFL);
  if (ttyname_r(STDOUT_FILENO, ownOutputPath_, sizeof ownOutputPath_) != 0)
    ownOutputPath_[0] = '\0';
  InstallHandlers();
  open_ = true;
  // The terminal itself is taken at the first drawing or key read, so that
  // a run that ends before either (a file that does not load) leaves the
  // terminal as it was and writes nothing to it.
  return nullptr;
}

void PosixTerminal::Close() {
  if (!open_) return;
  open_ = false;
  GiveBackTerminal();
}

void PosixTerminal::Present(const Screen& screen) {
  if (!open_) return;
  if (!taken_) TakeTerminal();
  ServiceSignals();
  if (!entered_) {
    AppendBytes(writer_, std::string_view(enterSequence_, enterLength_));
    entered_ = 1;
  }
  if (TooSmall()) {
    if (!noticeShown_) ShowSizeNotice();
  } else {
    noticeShown_ = false;
    AppendUpdate(writer_, screen);
  }
  FlushBuffer(buffer_);
}

// Without wait, what is there. With wait, sleeps first (the console has
// read what was there and shown the screen), then reads what woke it; a
// wake-up by the decoder's own deadline (a lone Esc, say) is read as well.
InputEvent PosixTerminal::ReadInput(KeyQueue& keys, bool wait) {
  if (!open_) return InputEvent::None;
  if (!taken_) TakeTerminal();
  if (!wait) return TakeInput(keys);
  for (;;) {
    if (BreakSeen()) return InputEvent::Break;
    int timeoutMs = -1;
    if (decodeAgainAt_.count() >= 0) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(decodeAgainAt_ - Now());
      timeoutMs = left.count() < 0 ? 0 : static_cast<int>(left.count());
    }
    short got = Wait(STDIN_FILENO, POLLIN, timeoutMs);
    inputEmptyAt_ = Now();  // whatever is there now has just come
    if (got & (POLLHUP | POLLERR | POLLNVAL)) {
      gone_ = true;
      return InputEvent::Break;
    }
    InputEvent event = TakeInput(keys);
    if (event != InputEvent::None) return event;
  }
}

}  // namespace console
