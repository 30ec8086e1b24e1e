// The terminal types the pseudo-terminal tests run under, with what their
// terminfo entries say, read through libtinfo as the program reads them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct TerminalType {
  std::string term;
  int colours;  // 8: bright colours are bold; 16 or more: each has its own
};

// Test parameters show as the type's name.
inline void PrintTo(const TerminalType& t, std::ostream* os) {
  *os << t.term;
}

// xterm-256color, xterm, linux, screen, tmux-256color.
const std::vector<TerminalType>& TerminalTypes();

// A string capability of a terminal type; empty where it has none.
std::string TerminfoString(const std::string& term, const char* capability);

// For test names: the type with its dashes taken out.
std::string TestNameOf(const std::string& term);
