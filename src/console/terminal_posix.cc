// The console's screen and keyboard on a POSIX terminal: the seam the
// console calls (Open, Close, Present, ReadInput), waiting, writing out and
// reading keys. With terminal_setup_posix.cc (terminfo, and taking the
// terminal over and giving it back) and terminal_signals_posix.cc (the
// signal handlers and what is done on their flags), these are the only
// files that talk to it. Capabilities come from terminfo; the update writer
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
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/pc_keys.h"
#include "console/size_notice.h"
#include "console/system_terminal.h"
#include "console/terminal_setup_posix.h"
#include "signals/break_signals_posix.h"
#include "text/environment_locale.h"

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

// The monotonic clock, read without the C++ runtime's clock.
KeyTime Now() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return KeyTime{t.tv_sec * 1000000L + t.tv_nsec / 1000L};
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

std::unique_ptr<Terminal> MakeSystemTerminal(const StopFlag& stop) {
  return std::make_unique<PosixTerminal>(stop);
}

// ---- Waiting

bool PosixTerminal::SignalsPending() const {
  return resizePending_ || stopPending_ || continuePending_;
}

bool PosixTerminal::BreakSeen() const {
  return stop_ || gone_;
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
  if (evenIfFlagged || (!stop_ && !SignalsPending())) {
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

void PosixTerminal::Send(std::string_view bytes) {
  WriteAll(bytes.data(), bytes.size());
}

// ---- Size

void PosixTerminal::ReadSize() {
  struct winsize size {};
  int height = 0, width = 0;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    height = size.ws_row;
    width = size.ws_col;
  }
  if (height <= 0) height = EntryLines();
  if (width <= 0) width = EntryColumns();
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

PosixTerminal::PosixTerminal(const StopFlag& stop) : stop_(stop) {}

PosixTerminal::~PosixTerminal() {
  Close();
  RestoreHandlers();
}

const char* PosixTerminal::Open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "standard input and output must be a terminal.";
  text::UseEnvironmentLocale();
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
  buffer_.Sink = this;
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
  buffer_.Flush();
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
