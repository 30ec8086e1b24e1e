// The command line, usredit [OPTION]... [FILE], as the run works on it: the
// mode it asks for and each option's value. ParseCommandLine reads it with
// getopt_long (command_line.cc), each value by option_values.h, and then
// checks the options that do not go together (command_line_checks.cc);
// every fault is found before any file is opened. The --help text is in
// usage_text.cc.
//
// The values of --set and --delete are kept as given: which field, value and
// record they name is checked by the run against the user file, as an
// import's records are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "transfer/played_date.h"
#include "transfer/record_selection.h"
#include "transfer/transfer_format.h"

// The --import and --diff path that stands for standard input.
constexpr const char* StandardInputPath = "-";

enum class RunMode {
  Edit,     // the record screen
  View,     // --view: the record screen, read only
  List,     // --list
  Export,   // --export
  Import,   // --import
  Change,   // --set and --delete
  Diff,     // --diff
  Help,     // --help
  Version,  // --version
};

// The records that a --set or --delete names: a record number as given
// (not yet checked) or every record the selection keeps.
struct RecordTarget {
  bool All = false;
  std::string AsGiven;  // the record part of the value, as typed
};

// One --set=RECORD:FIELD=VALUE, split at its first ":" and the first "="
// after it.
struct FieldChange {
  const char* AsGiven = "";  // the whole value of the option, for sentences
  RecordTarget Record;
  std::string FieldName;
  std::string Value;  // in the arguments' character set
};

struct CommandLine {
  RunMode Mode = RunMode::Edit;
  const char* File = nullptr;              // as given; nullptr: QUIZMAR.USR in the current folder
  std::optional<long long> StartRecord;    // --record, not yet clamped
  std::optional<std::u32string> FindText;  // --find, as characters (editor/argument_text.h):
                                           // where the editor starts, or which records
                                           // the listing, the export and "all" take
  const char* FindTextAsGiven = nullptr;
  std::optional<transfer::DayNumber> PlayedBefore;  // --played-before
  const char* PlayedBeforeAsGiven = nullptr;
  // Of --export, --import, or --diff's other file when it is an export.
  transfer::TransferFormat Format = transfer::TransferFormat::Csv;
  std::optional<transfer::SortKey> SortBy;  // --sort, for --list and --export
  std::optional<long long> Top;             // --top, for --list and --export; above 0
  const char* ImportPath = nullptr;         // StandardInputPath: standard input
  std::vector<FieldChange> Changes;         // --set, in the order given
  std::vector<RecordTarget> Deletions;      // --delete
  const char* DiffPath = nullptr;           // --diff's other file
  bool DiffWithExport = false;              // that file is a CSV or JSON export
  bool DryRun = false;                      // --dry-run: list the changes, write nothing
  bool Verbose = false;                     // --verbose: list the changes after writing
  bool Backup = false;
  bool ByteOrderMark = false;  // --bom, for --export=csv
};

// Reads the arguments. On a fault returns false with one sentence, ending
// in a full stop, in fault. Needs the locale's LC_CTYPE set, for --find
// (on POSIX systems; see editor/argument_text.h).
bool ParseCommandLine(int argc, char** argv, CommandLine& options, std::string& fault);
