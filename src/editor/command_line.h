// The command line: usredit [OPTION]... [FILE], read with getopt_long.
// Every fault is found here, before any file is opened.
#pragma once

#include <optional>
#include <string>

#include "transfer/transfer_format.h"
#include "userfile/record_fields.h"

// The --import path that stands for standard input.
constexpr const char* StandardInputPath = "-";

enum class RunMode { Edit, List, Export, Import, Help, Version };

struct CommandLine {
  RunMode Mode = RunMode::Edit;
  const char* File = nullptr;              // as given; nullptr: QUIZMAR.USR in the current folder
  std::optional<long long> StartRecord;    // --record, not yet clamped
  std::optional<std::u32string> FindText;  // --find, as characters (editor/argument_text.h):
                                           // where the editor starts, or what --list and
                                           // --export show
  const char* FindTextAsGiven = nullptr;
  transfer::TransferFormat Format = transfer::TransferFormat::Csv;  // of --export or --import
  std::optional<FieldId> SortBy;     // --sort, for --list and --export
  std::optional<long long> Top;      // --top, for --list and --export; above 0
  const char* ImportPath = nullptr;  // StandardInputPath: standard input
  bool Backup = false;
  bool ByteOrderMark = false;  // --bom, for --export=csv
};

// Reads the arguments. On a fault returns false with one sentence, ending
// in a full stop, in fault. Needs the locale's LC_CTYPE set, for --find
// (on POSIX systems; see editor/argument_text.h).
bool ParseCommandLine(int argc, char** argv, CommandLine& options, std::string& fault);

// The --help text and the --version line.
const char* UsageText();
const char* VersionText();
