// Starts an installed usredit on a copy of a user file in a pseudo-terminal,
// waits for the record screen, leaves with Esc and checks that the program
// ended with status 0 and left the file as it was.
//
//   pty_smoke USREDIT-BINARY USER-FILE
#include <cstdio>

#include "pty/pty_terminal.h"
#include "support/temp_folder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pty_smoke USREDIT-BINARY USER-FILE\n");
    return 2;
  }
  auto original = ReadBytes(argv[2]);
  TempFolder folder;
  WriteBytes("QUIZMAR.USR", original);
  PtyOptions options;
  options.argv = {argv[1]};
  options.folder = folder.Path();
  PtyTerminal terminal(options);
  if (!terminal.WaitForRowContaining(1, "Quizmar Userfile Editor") ||
      !terminal.WaitForRowContaining(12, "Record #1 of")) {
    std::fprintf(stderr, "no record screen:\n%s", terminal.ScreenDump().c_str());
    return 1;
  }
  terminal.SendKey(VTERM_KEY_ESCAPE);
  int status = terminal.WaitForExit();
  if (status != 0) {
    std::fprintf(stderr, "exit status %d\n", status);
    return 1;
  }
  if (ReadBytes("QUIZMAR.USR") != original) {
    std::fprintf(stderr, "the user file changed\n");
    return 1;
  }
  std::printf("%s started on the record screen and ended cleanly\n", argv[1]);
  return 0;
}
