// Runs a Windows program to its end without a console of its own, the way
// a script or another program starts it: CreateProcessW with the arguments
// quoted as CommandLineToArgvW splits them, standard input empty, standard
// output and error through pipes read to their end.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct WindowsRun {
  unsigned long status = 0xFFFFFFFF;  // the exit code
  std::string out;                    // standard output's bytes, as sent
  std::string err;                    // standard error's bytes
};

// What the program's standard output is.
enum class WindowsOutput {
  Captured,    // a pipe read into WindowsRun::out
  ReaderGone,  // a pipe whose read end is closed before the program starts
  Closed,      // no handle at all
};

// Runs program with the arguments (UTF-8) in folder.
WindowsRun RunWindowsProgram(const std::filesystem::path& program,
                             const std::vector<std::string>& arguments,
                             const std::filesystem::path& folder,
                             WindowsOutput output = WindowsOutput::Captured);

// A path that the build wrote in its own form: under Wine the build
// machine's "/work/..." becomes the drive that Wine maps it to.
std::filesystem::path BuildPath(const char* path);

// The command line on which CommandLineToArgvW gives back exactly these
// arguments.
std::wstring QuotedCommandLine(const std::vector<std::wstring>& arguments);
