/*
 * Turns the arguments into a CommandLine in two stages. A getopt_long loop stores the options as
 * they come and refuses a value that is wrong by itself; CheckTogether then judges the
 * combinations, whatever order they were given in. The first fault found ends the work with false
 * and one sentence, and helpers work out from getopt_long's optopt and the argument last read
 * which option that sentence must name. The path and text pointers in the result point into argv
 * or at constants, so argv must outlive it.
 */
#include "editor/command_line.h"

#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "editor/argument_text.h"
#include "transfer/record_selection.h"
#include "userfile/backup_file.h"
#include "userfile/user_file.h"

namespace {

using transfer::TransferFormat;

// Options that have only a long form get values past the character range.
enum LongOnly { ExportOption = 256, ImportOption, FormatOption, SortOption, TopOption, BomOption };

// The null third member makes getopt_long return the fourth, so -l and --list reach the same case
// of the switch. The row of nulls ends the table for getopt_long; the range loops below visit it
// too and must test the name before using it.
constexpr option LongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"record", required_argument, nullptr, 'r'},
    {"find", required_argument, nullptr, 'f'},
    {"list", no_argument, nullptr, 'l'},
    {"export", required_argument, nullptr, ExportOption},
    {"import", required_argument, nullptr, ImportOption},
    {"format", required_argument, nullptr, FormatOption},
    {"sort", required_argument, nullptr, SortOption},
    {"top", required_argument, nullptr, TopOption},
    {"bom", no_argument, nullptr, BomOption},
    {"backup", no_argument, nullptr, 'b'},
    {nullptr, 0, nullptr, 0},
};
// The leading colon makes getopt_long return ':' for a missing value and '?' for an unknown
// option, so that the two get different sentences. A colon after a letter means that the option
// takes a value.
constexpr const char* ShortOptions = ":hVr:f:lb";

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

// The long option that the argument names, when it is one: getopt_long
// takes any unambiguous start of a name.
const option* LongOptionNamed(std::string_view argument, int& matches, std::string& names) {
  matches = 0;
  if (!argument.starts_with("--")) return nullptr;
  // The second substr drops the dashes, so find counts from the name's start and its result is the
  // name's length: --form=csv gives "form". Without an equals sign find returns npos, and the rest
  // of the argument is the name.
  std::string_view name = argument.substr(2, argument.substr(2).find('='));
  const option* found = nullptr;
  for (const option& o : LongOptions) {
    if (o.name == nullptr || !std::string_view(o.name).starts_with(name)) continue;
    // Candidates are joined in table order: --f gives "--find or --format". With several matches
    // the returned option is merely the last, so a caller has to look at matches before relying on
    // it.
    names += (matches++ == 0 ? "" : " or ") + std::string("--") + o.name;
    found = &o;
  }
  return found;
}

// Why getopt_long refused an option. It leaves optopt 0 for an unknown long
// option, the option's value for a long one given an argument it does not
// take, and the character for an unknown short one, which may stand inside
// a cluster such as -lx.
std::string RefusedOptionSentence(const char* lastArgument) {
  int matches = 0;
  std::string names;
  const option* named = LongOptionNamed(lastArgument, matches, names);
  std::string_view argument = lastArgument;
  // Zero covers an ambiguous start as well as an unknown name, and only the count of matches tells
  // them apart: --f has two, --colour none.
  if (optopt == 0) {
    if (matches > 1) return "the option " + Quoted(argument) + " could mean " + names + ".";
    return "unknown option " + Quoted(argument) + ".";
  }
  // For --list=x, optopt is 'l' and the argument names --list, so the value is what was refused.
  // The argument has to agree with optopt because, inside a cluster, getopt_long has not yet moved
  // optind on, and the argument passed in may be the one before the cluster.
  if (named != nullptr && matches == 1 && named->val == optopt &&
      argument.find('=') != std::string_view::npos)
    return "the option " + names + " takes no value.";
  return "unknown option " + Quoted("-" + std::string(1, static_cast<char>(optopt))) + ".";
}

// The option whose value is missing, as it was written.
std::string MissingValueSentence(const char* lastArgument) {
  int matches = 0;
  std::string names;
  const option* named = LongOptionNamed(lastArgument, matches, names);
  // The full name is given even if the user shortened it: --rec at the end of the line is reported
  // as --record. A short -r does not start with two dashes, so named is null and the letter in
  // optopt is used.
  if (named != nullptr && named->val == optopt) return "the option " + names + " needs a value.";
  return "the option " + Quoted("-" + std::string(1, static_cast<char>(optopt))) +
         " needs a value.";
}

bool ParseFormat(const char* text, TransferFormat& format) {
  // The match is exact and in lower case, so --format=CSV is refused. On failure format keeps its
  // old value.
  if (std::strcmp(text, "csv") == 0) {
    format = TransferFormat::Csv;
  } else if (std::strcmp(text, "json") == 0) {
    format = TransferFormat::Json;
  } else {
    return false;
  }
  return true;
}

// The import's format from its extension, in either case.
bool FormatByExtension(std::string_view path, TransferFormat& format) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: in "data.csv/scores" the dot is at 4 and the
  // slash at 8, so the file has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return false;
  std::string extension;
  for (char c : path.substr(dot + 1))
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ParseFormat(extension.c_str(), format);
}

// "Name, LastPlayed, ... or NextQuestion", for a sentence.
std::string ColumnNames() {
  std::string names;
  for (size_t f = 0; f < RecordFields.size(); ++f) {
    // The last name is preceded by " or " and the others after the first by a comma, so three
    // names read "A, B or C".
    if (f > 0) names += f + 1 == RecordFields.size() ? " or " : ", ";
    names += RecordFields[f].ColumnName;
  }
  return names;
}

bool ParseRecordNumber(const char* text, long long& number) {
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a fault of this number. Text without digits leaves end at text, and "12x"
  // leaves it at the x; both are refused. An overflowing number is accepted as the nearest limit
  // of long long, and a minus sign is allowed.
  errno = 0;
  char* end = nullptr;
  number = std::strtoll(text, &end, 10);
  // Far beyond either end still clamps, as F7 and F8 would.
  return end != text && *end == '\0' && (errno == 0 || errno == ERANGE);
}

// The options that each work alone but not together, once all are read;
// also takes the import's format from its file name. modeOption: the mode
// option as given, for the sentences.
bool CheckTogether(CommandLine& options, bool formatGiven, const std::string& modeOption,
                   std::string& fault) {
  if (options.StartRecord && options.FindText) {
    fault = "--record and --find cannot be used together.";
    return false;
  }
  // A mode other than Edit was set through setMode here, so modeOption is not empty when the
  // sentence uses it.
  if (options.StartRecord && options.Mode != RunMode::Edit) {
    fault = "--record is for the editor and cannot be used with " + modeOption + ".";
    return false;
  }
  bool showsRecords = options.Mode == RunMode::List || options.Mode == RunMode::Export;
  if (options.FindText && options.Mode == RunMode::Import) {
    fault = "--find is for the editor, --list and --export, and cannot be used with --import.";
    return false;
  }
  if ((options.SortBy || options.Top) && !showsRecords) {
    fault = std::string(options.SortBy ? "--sort" : "--top") + " is for --list and --export.";
    return false;
  }
  // --format and --export write the same options.Format, so together the later would override the
  // earlier; this check keeps an export from running in a format that --format chose.
  if (formatGiven && options.Mode != RunMode::Import) {
    fault = "--format is for --import; --export names its format itself.";
    return false;
  }
  if (options.ByteOrderMark &&
      (options.Mode != RunMode::Export || options.Format != TransferFormat::Csv)) {
    fault = "--bom is for --export=csv.";
    return false;
  }
  // This must come before the check by extension: "-" has no dot, so it would fail there and be
  // reported as a file with an unknown kind of name.
  if (options.Mode == RunMode::Import && !formatGiven &&
      std::strcmp(options.ImportPath, StandardInputPath) == 0) {
    fault = "--import=- reads standard input; give --format=csv or --format=json.";
    return false;
  }
  // The call also stores the format it finds. The tests before it keep it from running without an
  // import path, which may be null, or after --format, whose choice it would overwrite.
  if (options.Mode == RunMode::Import && !formatGiven &&
      !FormatByExtension(options.ImportPath, options.Format)) {
    fault = "the format of " + Quoted(options.ImportPath) +
            " is not known by its name; give --format=csv or --format=json.";
    return false;
  }
  if (options.Backup && (options.Mode == RunMode::List || options.Mode == RunMode::Export)) {
    fault = "--backup is for the editor and --import, which write the file.";
    return false;
  }
  // Compares the names as they would be used, with the default put in for a missing FILE. A backup
  // under the file's own name would not keep a separate old copy.
  if (options.Backup) {
    const char* file = options.File != nullptr ? options.File : UserFileName;
    if (BackupPathFor(file) == file) {
      fault = "the backup of " + Quoted(file) + " would have the file's own name.";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLine& options, std::string& fault) {
  options = CommandLine{};
  bool formatGiven = false;
  // Each mode option, for the sentence when two are given.
  std::string modeOption;
  // An empty modeOption means that no mode was given yet; options.Mode cannot tell this, since it
  // starts as Edit. In the sentence about two modes the earlier option comes first: --list
  // --import=x gives "--list and --import cannot be used together."
  auto setMode = [&](RunMode mode, int value) {
    // A second one, even of the same mode, would leave one of the two
    // unheeded (--export=csv --export=json, two import files).
    if (!modeOption.empty() && options.Mode == mode) {
      fault = modeOption + " is given twice; give it once.";
      return false;
    }
    if (!modeOption.empty()) {
      fault = modeOption + " and " + OptionName(value) + " cannot be used together.";
      return false;
    }
    options.Mode = mode;
    modeOption = OptionName(value);
    return true;
  };

  opterr = 0;  // the sentences are ours
  optind = 0;  // from the start, also when called again
  bool help = false, version = false;
  for (;;) {
    int index = -1;
    int value = getopt_long(argc, argv, ShortOptions, LongOptions, &index);
    if (value == -1) break;
    switch (value) {
      case 'h':
        help = true;
        break;
      case 'V':
        version = true;
        break;
      case 'r': {
        long long number;
        if (!ParseRecordNumber(optarg, number)) {
          fault = "the record number " + Quoted(optarg) + " is not a whole number.";
          return false;
        }
        options.StartRecord = number;
        break;
      }
      case 'f': {
        std::u32string text;
        if (!DecodeArgumentText(optarg, text)) {
          fault = "the text to find is not valid in the locale's character set.";
          return false;
        }
        options.FindText = std::move(text);
        options.FindTextAsGiven = optarg;
        break;
      }
      case 'l':
        if (!setMode(RunMode::List, 'l')) return false;
        break;
      case ExportOption:
        // The mode is checked before the value, so a second --export is reported as a repeat even
        // if its format is also wrong.
        if (!setMode(RunMode::Export, ExportOption)) return false;
        if (!ParseFormat(optarg, options.Format)) {
          fault = "the export format " + Quoted(optarg) + " is not csv or json.";
          return false;
        }
        break;
      case ImportOption:
        if (!setMode(RunMode::Import, ImportOption)) return false;
        options.ImportPath = optarg;
        break;
      case FormatOption:
        if (!ParseFormat(optarg, options.Format)) {
          fault = "the import format " + Quoted(optarg) + " is not csv or json.";
          return false;
        }
        formatGiven = true;
        break;
      case SortOption:
        options.SortBy = transfer::FieldNamed(optarg);
        if (!options.SortBy) {
          fault =
              "the field " + Quoted(optarg) + " to sort by is not one of " + ColumnNames() + ".";
          return false;
        }
        break;
      case TopOption: {
        long long number;
        // ParseRecordNumber lets zero and negative numbers through, so the lower bound is tested
        // here. A number too large for long long becomes its maximum and passes.
        if (!ParseRecordNumber(optarg, number) || number < 1) {
          fault = "the number for --top, " + Quoted(optarg) + ", is not a whole number above 0.";
          return false;
        }
        options.Top = number;
        break;
      }
      case 'b':
        options.Backup = true;
        break;
      case BomOption:
        options.ByteOrderMark = true;
        break;
      // getopt_long has already stepped past the option that lacks its value, so it stands at
      // optind - 1.
      case ':':
        fault = MissingValueSentence(optind > 0 ? argv[optind - 1] : "");
        return false;
      default:
        fault = RefusedOptionSentence(optind > 0 ? argv[optind - 1] : "");
        return false;
    }
  }

  // By default getopt_long moves the arguments that are not options behind the others, so FILE may
  // stand before or after the options and is found at optind once the loop ends.
  if (optind < argc) options.File = argv[optind++];
  if (optind < argc) {
    fault = "only one FILE may be given, and " + Quoted(argv[optind]) + " is a second one.";
    return false;
  }
  // Help and version skip CheckTogether, so --help works beside options that clash, such as
  // --record with --find. A fault met in the loop or a second FILE still comes first. With both
  // given, help wins.
  if (help || version) {
    options.Mode = help ? RunMode::Help : RunMode::Version;
    return true;
  }

  return CheckTogether(options, formatGiven, modeOption, fault);
}

// The option table, the statuses in exit_status.h and the default file name are repeated here by
// hand, so a change to one of them needs a change to this text.
const char* UsageText() {
  return "Usage: usredit [OPTION]... [FILE]\n"
         "Edit the Quizmar user file FILE, one record per screen, or list, export or\n"
         "import its records. FILE is QUIZMAR.USR in the current folder if not given.\n"
         "\n"
         "  -r, --record=N       start on record N\n"
         "  -f, --find=TEXT      start on the first record whose name contains TEXT,\n"
         "                       in any letter case; with --list or --export, show\n"
         "                       only the records whose names contain it\n"
         "  -l, --list           print the records as a table and exit\n"
         "      --export=FORMAT  write the records to standard output as csv or json\n"
         "      --sort=FIELD     with --list or --export: sort by a column of the csv\n"
         "                       header, numbers highest first, texts A to Z\n"
         "      --top=N          with --list or --export: only the first N records\n"
         "      --bom            with --export=csv: begin with a UTF-8 byte order mark,\n"
         "                       for spreadsheets\n"
         "      --import=PATH    replace the records with those of a csv or json file;\n"
         "                       - reads standard input (give --format)\n"
         "      --format=FORMAT  the format of the --import file, if its name does not\n"
         "                       end in .csv or .json\n"
         "  -b, --backup         before a write-back, keep the old file as FILE with its\n"
         "                       extension replaced by .BAK (QUIZMAR.BAK)\n"
         "  -h, --help           show this help and exit\n"
         "  -V, --version        show the version and exit\n"
         "\n"
         "--list and --export only read the file and need no terminal.\n"
         "Example: usredit --export=json | jq '.[].HighScore = 0' > new.json &&\n"
         "         usredit --backup --import=new.json\n"
         "\n"
         "Exit status:\n"
         "  0    success\n"
         "  1    the editor has no terminal it can use\n"
         "  200  a mistake on the command line; nothing was opened\n"
         "  201  --find: no name contains the text\n"
         "  202  --import: the import file could not be read or was refused, or the\n"
         "       user file changed or was locked meanwhile; nothing was written\n"
         "  203  standard output could not be written\n"
         "  255  Ctrl-C, or a signal that ends the program\n"
         "  other  a run-time error stop: its error number (see usredit(1))\n";
}

// USREDIT_VERSION has to be a macro that expands to a string literal, because it is joined to its
// neighbours at compile time.
const char* VersionText() {
  return "usredit " USREDIT_VERSION
         "\n"
         "Copyright 2026 the usredit developers.\n"
         "License: MIT <https://opensource.org/licenses/MIT>. This is free software:\n"
         "you are free to change and redistribute it. There is NO WARRANTY.\n";
}
