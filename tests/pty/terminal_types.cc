/*
 * Lists terminal types and reads their terminfo strings, putting the process's current terminal
 * back after each lookup.
 */
#include "pty/terminal_types.h"

#include <fcntl.h>
#include <unistd.h>

// <term.h> defines a macro for every capability name; it comes last.
#include <term.h>

const std::vector<TerminalType>& TerminalTypes() {
  static const std::vector<TerminalType> types = {
      {"xterm-256color", 256}, {"xterm", 8}, {"linux", 8}, {"screen", 8}, {"tmux-256color", 256}};
  return types;
}

std::string TerminfoString(const std::string& term, const char* capability) {
  int fd = open("/dev/null", O_WRONLY);
  int status = 0;
  TERMINAL* previous = cur_term;
  std::string value;
  // Given a status pointer, setupterm returns an error for an unknown type instead of exiting.
  if (setupterm(term.c_str(), fd, &status) == 0) {
    const char* s = tigetstr(capability);
    // A result of -1 means no string capability; the string is copied before del_curterm frees it.
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) value = s;
    del_curterm(cur_term);
  }
  set_curterm(previous);
  close(fd);
  return value;
}

std::string TestNameOf(const std::string& term) {
  std::string name;
  // xterm-256color becomes xterm256color, as gtest names allow no dashes.
  for (char c : term)
    if (c != '-') name += c;
  return name;
}
