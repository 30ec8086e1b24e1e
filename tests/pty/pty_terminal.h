// Runs a program in a real pseudo-terminal and reads its screen back through
// libvterm, the way a terminal emulator would show it. Keys are sent as the
// bytes a terminal sends for them, produced by libvterm's keyboard functions.
//
// Everything waits for a condition with a time limit; nothing sleeps blindly.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PtyOptions {
  std::vector<std::string> argv;
  std::string folder;  // the program's current folder
  std::string term = "xterm-256color";
  int columns = 80;
  int rows = 25;
  std::vector<std::pair<std::string, std::string>> environment;  // extra variables
  std::function<void()> inChild;  // runs in the child just before exec
};

struct VisibleCell {
  std::string glyph;  // UTF-8
  int fg = -1;        // palette index; -1: the terminal's default
  int bg = -1;
  bool bold = false;
};

class PtyTerminal {
 public:
  explicit PtyTerminal(const PtyOptions& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void Send(std::string_view bytes);
  void SendKey(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void SendFunctionKey(int n, VTermModifier modifiers = VTERM_MOD_NONE);
  void SendChar(uint32_t c, VTermModifier modifiers = VTERM_MOD_NONE);
  // Types text and Enter.
  void SendLine(std::string_view text);
  // Reads output until the program has read every byte sent to it.
  bool WaitUntilInputRead(int timeoutMs = 10000);

  // Reads output until the condition holds or the time is up.
  bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
  bool WaitForRowContaining(int row, std::string_view text, int timeoutMs = 5000);
  bool WaitForOutput(std::string_view text, int timeoutMs = 5000);

  // Waits for the program to end: its exit status, or 1000 + the signal.
  // -1 if it is still running when the time is up.
  int WaitForExit(int timeoutMs = 5000);
  bool Running();

  void Resize(int columns, int rows);
  // Tells the program the window has this size, leaving the emulator's
  // screen as it is (a size libvterm could not hold, say).
  void ResizeWindowOnly(int columns, int rows);
  // Writes what the program's input takes now, reading no output; false if
  // not all of it went in. For tests of a terminal that stops reading.
  bool SendWithoutReading(std::string_view bytes);
  // Bytes the program wrote that have not been read yet.
  int UnreadOutput() const;
  // Waits for the program to end without reading its output, as a stalled
  // terminal would: the status as WaitForExit gives it, or -1.
  int WaitForExitWithoutReading(int timeoutMs);
  // Sets the terminal's modes, as a shell does when it takes the terminal.
  void SetModes(const struct termios& modes);
  pid_t Pid() const { return pid_; }

  // 1-based positions, as the program's screen counts them.
  std::string RowText(int row) const;
  VisibleCell Cell(int column, int row) const;
  std::string ScreenDump() const;
  const std::string& Output() const { return output_; }
  struct termios Modes() const;

 private:
  void Pump(int timeoutMs);
  static void OnOutput(const char* bytes, size_t length, void* self);

  int master_ = -1;
  int slave_ = -1;  // a second handle on the program's side, to see unread input
  pid_t pid_ = -1;
  int exitStatus_ = -1;
  long long unconfirmed_ = 0;      // bytes sent since input was last seen read
  long long readBeforeSend_ = -1;  // the program's bytes read before them
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
};
