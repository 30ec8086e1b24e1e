// Reading the command line: the option table that getopt_long reads, each
// option's value taken into the CommandLine, and the sentences for what
// getopt_long itself refuses (an unknown option, a missing value).
#include "editor/command_line.h"

#include <getopt.h>

#include <string_view>
#include <vector>

#include "editor/argument_text.h"
#include "editor/command_line_checks.h"
#include "editor/option_values.h"

namespace {

using namespace option_values;

// Options that have only a long form get values past the character range.
enum LongOnly {
  ExportOption = 256,
  ImportOption,
  FormatOption,
  SortOption,
  TopOption,
  BomOption,
  SetOption,
  DeleteOption,
  PlayedBeforeOption,
  DiffOption,
  ViewOption,
};

constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"record", required_argument, nullptr, 'r'},
    {"find", required_argument, nullptr, 'f'},
    {"view", no_argument, nullptr, ViewOption},
    {"list", no_argument, nullptr, 'l'},
    {"export", required_argument, nullptr, ExportOption},
    {"import", required_argument, nullptr, ImportOption},
    {"format", required_argument, nullptr, FormatOption},
    {"sort", required_argument, nullptr, SortOption},
    {"top", required_argument, nullptr, TopOption},
    {"played-before", required_argument, nullptr, PlayedBeforeOption},
    {"bom", no_argument, nullptr, BomOption},
    {"set", required_argument, nullptr, SetOption},
    {"delete", required_argument, nullptr, DeleteOption},
    {"diff", required_argument, nullptr, DiffOption},
    {"dry-run", no_argument, nullptr, 'n'},
    {"verbose", no_argument, nullptr, 'v'},
    {"backup", no_argument, nullptr, 'b'},
    {nullptr, 0, nullptr, 0},
};
constexpr const char* ShortOptions = ":hVr:f:lbnv";

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The long form of an option, for a sentence about it.
std::string OptionName(int value) {
  // Finds the long name for a short letter too: 'l' gives --list.
  for (const option& o : LongOptions)
    if (o.name != nullptr && o.val == value) return std::string("--") + o.name;
  return "-" + std::string(1, static_cast<char>(value));
}

// "--a", "--a or --b", "--a, --b or --c".
std::string InWords(const std::vector<std::string>& names) {
  std::string words;
  for (size_t i = 0; i < names.size(); ++i)
    words += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return words;
}

// The long options that the argument may name: getopt_long takes any
// unambiguous start of a name. The last of them is returned.
const option* LongOptionNamed(std::string_view argument, std::vector<std::string>& names) {
  if (!argument.starts_with("--")) return nullptr;
  std::string_view name = argument.substr(2, argument.substr(2).find('='));
  const option* found = nullptr;
  for (const option& o : LongOptions) {
    if (o.name == nullptr || !std::string_view(o.name).starts_with(name)) continue;
    names.push_back(std::string("--") + o.name);
    found = &o;
  }
  return found;
}

// Why getopt_long refused an option. It leaves optopt 0 for an unknown long
// option, the option's value for a long one given an argument it does not
// take, and the character for an unknown short one, which may stand inside
// a cluster such as -lx.
std::string RefusedOptionSentence(const char* lastArgument) {
  std::vector<std::string> names;
  const option* named = LongOptionNamed(lastArgument, names);
  std::string_view argument = lastArgument;
  if (optopt == 0) {
    if (names.size() > 1)
      return "the option " + Quoted(argument) + " could mean " + InWords(names) + ".";
    return "unknown option " + Quoted(argument) + ".";
  }
  if (named != nullptr && names.size() == 1 && named->val == optopt &&
      argument.find('=') != std::string_view::npos)
    return "the option " + names[0] + " takes no value.";
  return "unknown option " + Quoted("-" + std::string(1, static_cast<char>(optopt))) + ".";
}

// The option whose value is missing, as it was written.
std::string MissingValueSentence(const char* lastArgument) {
  std::vector<std::string> names;
  const option* named = LongOptionNamed(lastArgument, names);
  if (named != nullptr && named->val == optopt)
    return std::string("the option --") + named->name + " needs a value.";
  return "the option " + Quoted("-" + std::string(1, static_cast<char>(optopt))) +
         " needs a value.";
}

// The reading so far: the options and what the checks need to know of how
// they were given.
struct Reading {
  char** Arguments;
  CommandLine& Options;
  GivenOptions& Given;
  std::string& Fault;
  bool Help = false;
  bool Version = false;

  bool Refuse(std::string sentence) {
    Fault = std::move(sentence);
    return false;
  }
};

// The mode an option asks for. --set and --delete share one and may be
// given again; any other second mode option, even of the same mode, would
// leave one of the two unheeded (--export=csv --export=json).
bool SetMode(Reading& r, RunMode mode, int value) {
  std::string& first = r.Given.ModeOption;
  if (!first.empty() && r.Options.Mode == mode && mode == RunMode::Change) return true;
  if (!first.empty() && r.Options.Mode == mode)
    return r.Refuse(first + " is given twice; give it once.");
  if (!first.empty())
    return r.Refuse(first + " and " + OptionName(value) + " cannot be used together.");
  r.Options.Mode = mode;
  first = OptionName(value);
  return true;
}

bool TakeFind(Reading& r, const char* text) {
  std::u32string characters;
  if (!DecodeArgumentText(text, characters))
    return r.Refuse("the text to find is not valid in the locale's character set.");
  r.Options.FindText = std::move(characters);
  r.Options.FindTextAsGiven = text;
  return true;
}

bool TakeSort(Reading& r, const char* name) {
  r.Options.SortBy = transfer::SortKeyNamed(name);
  if (r.Options.SortBy) return true;
  return r.Refuse("the column " + Quoted(name) + " to sort by is neither a column of the CSV " +
                  "header (" + transfer::SortColumnNames(false) + ") nor a heading of the list (" +
                  transfer::SortColumnNames(true) + ").");
}

bool TakeTop(Reading& r, const char* text) {
  long long number;
  if (!ParseWholeNumber(text, number) || number < 1)
    return r.Refuse("the number for --top, " + Quoted(text) + ", is not a whole number above 0.");
  r.Options.Top = number;
  return true;
}

bool TakePlayedBefore(Reading& r, const char* text) {
  r.Options.PlayedBefore = transfer::ReadDateArgument(text);
  r.Options.PlayedBeforeAsGiven = text;
  if (r.Options.PlayedBefore) return true;
  return r.Refuse("the date " + Quoted(text) +
                  " for --played-before is not a date such as 12/24/93 or 1993-12-24.");
}

bool TakeChange(Reading& r, const char* text) {
  FieldChange change;
  if (!ParseFieldChange(text, change))
    return r.Refuse("the change " + Quoted(text) + " is not RECORD:FIELD=VALUE.");
  r.Options.Changes.push_back(std::move(change));
  return SetMode(r, RunMode::Change, SetOption);
}

// Whether the option names a mode.
bool IsModeOption(int value) {
  return value == 'l' || value == ExportOption || value == ImportOption || value == ViewOption ||
         value == DiffOption || value == SetOption || value == DeleteOption;
}

bool TakeModeOption(Reading& r, int value, const char* argument) {
  CommandLine& o = r.Options;
  switch (value) {
    case 'l':
      return SetMode(r, RunMode::List, value);
    case ViewOption:
      return SetMode(r, RunMode::View, value);
    case ExportOption:
      if (!SetMode(r, RunMode::Export, value)) return false;
      if (ParseFormat(argument, o.Format)) return true;
      return r.Refuse("the export format " + Quoted(argument) + " is not csv or json.");
    case ImportOption:
      o.ImportPath = argument;
      return SetMode(r, RunMode::Import, value);
    case DiffOption:
      o.DiffPath = argument;
      return SetMode(r, RunMode::Diff, value);
    case SetOption:
      return TakeChange(r, argument);
    case DeleteOption:
      o.Deletions.push_back(ParseRecordTarget(argument));
      return SetMode(r, RunMode::Change, value);
  }
  return false;
}

bool TakeOption(Reading& r, int value, const char* argument) {
  if (IsModeOption(value)) return TakeModeOption(r, value, argument);
  CommandLine& o = r.Options;
  switch (value) {
    case 'h':
      r.Help = true;
      return true;
    case 'V':
      r.Version = true;
      return true;
    case 'r': {
      long long number;
      if (!ParseWholeNumber(argument, number))
        return r.Refuse("the record number " + Quoted(argument) + " is not a whole number.");
      o.StartRecord = number;
      return true;
    }
    case 'f':
      return TakeFind(r, argument);
    case FormatOption:
      r.Given.FormatGiven = true;
      if (ParseFormat(argument, o.Format)) return true;
      return r.Refuse("the import format " + Quoted(argument) + " is not csv or json.");
    case SortOption:
      return TakeSort(r, argument);
    case TopOption:
      return TakeTop(r, argument);
    case PlayedBeforeOption:
      return TakePlayedBefore(r, argument);
    case 'n':
      o.DryRun = true;
      return true;
    case 'v':
      o.Verbose = true;
      return true;
    case 'b':
      o.Backup = true;
      return true;
    case BomOption:
      o.ByteOrderMark = true;
      return true;
    case ':':
      return r.Refuse(MissingValueSentence(optind > 0 ? r.Arguments[optind - 1] : ""));
  }
  return r.Refuse(RefusedOptionSentence(optind > 0 ? r.Arguments[optind - 1] : ""));
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine& options, std::string& fault) {
  options = CommandLine{};
  GivenOptions given;
  Reading reading{argv, options, given, fault};
  opterr = 0;  // the sentences are ours
  optind = 0;  // from the start, also when called again
  for (int value; (value = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr)) != -1;)
    if (!TakeOption(reading, value, optarg)) return false;

  if (optind < argc) options.File = argv[optind++];
  if (optind < argc) {
    fault = "only one FILE may be given, and " + Quoted(argv[optind]) + " is a second one.";
    return false;
  }
  if (reading.Help || reading.Version) {
    options.Mode = reading.Help ? RunMode::Help : RunMode::Version;
    return true;
  }
  return CheckTogether(options, given, fault);
}
