/*
 * Runs a program on a pseudo-terminal and plays the terminal for it, so tests can type keys and
 * look at the resulting screen. Pump carries the program's output from the master side into a
 * libvterm emulator and keeps the raw bytes in output_; keys are encoded by that emulator and come
 * back through OnOutput to Send. No thread does this: the screen advances only while a call is
 * pumping, so tests act and then wait on a condition. The exit status is collected once, in
 * Running, and kept.
 */
#include "pty/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/screen_dump.h"
#include "text/utf8.h"

namespace {

// Four bytes hold the longest UTF-8 sequence; the encoder's return value is the length used.
std::string Utf8(uint32_t c) {
  char bytes[4];
  return std::string(bytes, text::EncodeUtf8(c, bytes));
}

// The default test comes first because libvterm's default colours also carry a concrete value,
// which would otherwise pass for a chosen colour.
int ColourIndex(const VTermColor& c, bool isForeground) {
  if (isForeground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -2;  // a direct RGB colour
}

using Clock = std::chrono::steady_clock;

}  // namespace

PtyTerminal::PtyTerminal(const PtyOptions& options) {
  struct winsize size = {static_cast<unsigned short>(options.rows),
                         static_cast<unsigned short>(options.columns), 0, 0};
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    // The child leaves by _exit so that it does not run the test process's exit handlers or flush
    // its copied buffers. Status 120 means the folder could not be entered, 121 that execv failed.
    if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(120);
    setenv("TERM", options.term.c_str(), 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // ncurses lets these override its escape delay and the window size, so values inherited from
    // the tester's shell must go. The caller's environment is applied afterwards and can set them
    // again.
    unsetenv("ESCDELAY");
    unsetenv("COLUMNS");
    unsetenv("LINES");
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    if (options.inChild) options.inChild();
    std::vector<char*> argv;
    for (const auto& a : options.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, and a relative argv[0] is resolved after the chdir above.
    execv(argv[0], argv.data());
    _exit(121);
  }
  // Pump reads until nothing is left; on a blocking master its last read would hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Holding the program's side open lets WaitUntilInputRead query its input queue. O_NOCTTY keeps
  // it from becoming the tester's controlling terminal, and O_CLOEXEC from leaking into programs
  // started later.
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  vt_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtyTerminal::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// A program still running is killed and reaped before the emulator is freed, since waiting pumps
// output into it.
PtyTerminal::~PtyTerminal() {
  if (Running()) {
    kill(pid_, SIGKILL);
    WaitForExit(2000);
  }
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
  if (vt_ != nullptr) vterm_free(vt_);
}

void PtyTerminal::OnOutput(const char* bytes, size_t length, void* self) {
  static_cast<PtyTerminal*>(self)->Send(std::string_view(bytes, length));
}

namespace {

// Bytes the process has read so far, by every read call; -1 if unknown.
long long BytesReadBy(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string field;
  long long value = -1;
  // The file is made of name and number pairs, such as "rchar: 1234". If it cannot be opened the
  // loop never runs.
  while (io >> field >> value)
    if (field == "rchar:") return value;
  return -1;
}

}  // namespace

void PtyTerminal::Send(std::string_view bytes) {
  // The baseline is taken only when nothing is outstanding, so several sends in a row add up
  // against one starting count.
  if (unconfirmed_ == 0) readBeforeSend_ = BytesReadBy(pid_);
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    // The input queue is full. The program may itself be stuck writing output, so draining that
    // gives it a chance to read on.
    if (n < 0 && errno == EAGAIN) {
      Pump(10);
      continue;
    }
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
    unconfirmed_ += n;
  }
}

// The emulator encodes the key according to the modes the program has switched on, then hands the
// bytes to Send through OnOutput.
void PtyTerminal::SendKey(VTermKey key, VTermModifier modifiers) {
  vterm_keyboard_key(vt_, key, modifiers);
}
void PtyTerminal::SendFunctionKey(int n, VTermModifier modifiers) {
  vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), modifiers);
}
void PtyTerminal::SendChar(uint32_t c, VTermModifier modifiers) {
  vterm_keyboard_unichar(vt_, c, modifiers);
}
void PtyTerminal::SendLine(std::string_view text) {
  Send(text);
  SendKey(VTERM_KEY_ENTER);
}

// Returns true once the sent bytes are read, or if the program has ended; false only when it is
// still running at the deadline.
bool PtyTerminal::WaitUntilInputRead(int timeoutMs) {
  auto start = Clock::now();
  auto deadline = start + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int unread = 0;
    bool queueEmpty = slave_ < 0 || ioctl(slave_, FIONREAD, &unread) != 0 || unread == 0;
    // The kernel hands written bytes on to the program's side a moment
    // later, so an empty input queue alone may mean "not there yet". The
    // program's own count of bytes read tells the two apart; where it
    // cannot (a program run under another, such as strace, whose count is
    // not the program's), a short grace period stands in for it.
    long long read = BytesReadBy(pid_);
    // With a baseline of 1000 and 3 bytes sent, the count must reach 1003.
    bool allRead = readBeforeSend_ < 0 || read < 0 || read - readBeforeSend_ >= unconfirmed_ ||
                   Clock::now() - start > std::chrono::milliseconds(200);
    if (queueEmpty && allRead) {
      unconfirmed_ = 0;
      return true;
    }
    if (!Running() || Clock::now() > deadline) return !Running();
    Pump(1);  // the program reads as fast as it can; look again soon
  }
}

void PtyTerminal::Pump(int timeoutMs) {
  struct pollfd p = {master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return;
    output_.append(buffer, static_cast<size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<size_t>(n));
  }
}

// The condition is tested before the clock, so even a zero timeout tests it once. Waits are cut
// into slices of at most 50 ms because a condition may depend on something other than output, such
// as the process state. After an exit, the remaining output is drained before the next test.
bool PtyTerminal::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    Pump(static_cast<int>(std::min<long>(left.count(), 50)));
    if (!Running()) Pump(0);
  }
}

bool PtyTerminal::WaitForRowContaining(int row, std::string_view text, int timeoutMs) {
  return WaitFor([&] { return RowText(row).find(text) != std::string::npos; }, timeoutMs);
}

// Searches the raw bytes, escape sequences included, from the whole run: text that appeared
// earlier matches at once.
bool PtyTerminal::WaitForOutput(std::string_view text, int timeoutMs) {
  return WaitFor([&] { return output_.find(text) != std::string::npos; }, timeoutMs);
}

bool PtyTerminal::Running() {
  if (exitStatus_ != -1) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  // Death by signal is kept apart from exit codes, which end at 255: SIGKILL (9) gives 1009. Once
  // stored, the status stops further waitpid calls on a pid already reaped.
  exitStatus_ = WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
  return false;
}

// Gives -1 if the program is still running at the timeout.
int PtyTerminal::WaitForExit(int timeoutMs) {
  WaitFor([&] { return !Running(); }, timeoutMs);
  Pump(0);
  return exitStatus_;
}

void PtyTerminal::Resize(int columns, int rows) {
  struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                         0};
  // The emulator changes size first, so that the redraw prompted by the signal lands on a screen
  // of the new size.
  vterm_set_size(vt_, rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends the program SIGWINCH
}

// The emulator keeps its old size, so RowText and ScreenDump go on using the old rows and columns.
void PtyTerminal::ResizeWindowOnly(int columns, int rows) {
  struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0,
                         0};
  ioctl(master_, TIOCSWINSZ, &size);
}

// Stops with false when the input queue is full, where Send would pump. These bytes are not added
// to unconfirmed_, so WaitUntilInputRead does not count them.
bool PtyTerminal::SendWithoutReading(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int PtyTerminal::UnreadOutput() const {
  int unread = 0;
  return ioctl(master_, FIONREAD, &unread) == 0 ? unread : -1;
}

// Sleeps in 5 ms steps and leaves output in the pty, so a program that fills it can block there
// and run into the timeout, giving -1.
int PtyTerminal::WaitForExitWithoutReading(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running() && Clock::now() < deadline) poll(nullptr, 0, 5);
  return Running() ? -1 : exitStatus_;
}

// On Linux, settings made through the master apply to the program's side of the terminal.
void PtyTerminal::SetModes(const struct termios& modes) {
  tcsetattr(master_, TCSANOW, &modes);
}

// Blank cells become spaces to keep the columns in place. The result is UTF-8, so a byte offset
// equals a column only while the row is ASCII.
std::string PtyTerminal::RowText(int row) const {
  int rows, columns;
  vterm_get_size(vt_, &rows, &columns);
  std::string out;
  for (int column = 1; column <= columns; ++column) {
    std::string glyph = Cell(column, row).glyph;
    out += glyph.empty() ? " " : glyph;
  }
  return out;
}

VisibleCell PtyTerminal::Cell(int column, int row) const {
  VTermScreenCell cell;
  // Callers count from 1, libvterm from 0: Cell(16, 4) reads row 3, column 15. A position off the
  // screen yields a default VisibleCell.
  VTermPos pos = {row - 1, column - 1};
  VisibleCell out;
  if (!vterm_screen_get_cell(screen_, pos, &cell)) return out;
  // A cell can hold a base character followed by combining marks; a zero ends the list early.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    out.glyph += Utf8(cell.chars[i]);
  out.fg = ColourIndex(cell.fg, true);
  out.bg = ColourIndex(cell.bg, false);
  out.bold = cell.attrs.bold;
  return out;
}

std::string PtyTerminal::ScreenDump() const {
  int rows, columns;
  vterm_get_size(vt_, &rows, &columns);
  return DumpRows("terminal screen", rows, [this](int row) { return RowText(row); });
}

struct termios PtyTerminal::Modes() const {
  struct termios modes {};
  tcgetattr(master_, &modes);
  return modes;
}
