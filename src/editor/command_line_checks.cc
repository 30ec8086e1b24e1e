// The rules between options, a group of rules a function: where the editor
// starts, which records are chosen, the formats of the files read, and what
// goes with writing the file.
#include "editor/command_line_checks.h"

#include <algorithm>
#include <cstring>

#include "editor/option_values.h"
#include "userfile/backup_file.h"
#include "userfile/user_file.h"

namespace {

using transfer::TransferFormat;

// Judges the options as a set once each has been read by itself, running four groups of rules in a
// fixed order and stopping at the first that fails, so fault holds one sentence. The rules mostly
// compare the mode with the list of modes an option works in. Only the format group changes the
// options: it fills in Format from a file's name and decides whether --diff's other file is an
// export.
std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

bool InModes(RunMode mode, std::initializer_list<RunMode> modes) {
  return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

bool NamesAll(const CommandLine& o) {
  return std::any_of(o.Changes.begin(), o.Changes.end(),
                     [](const FieldChange& c) { return c.Record.All; }) ||
         std::any_of(o.Deletions.begin(), o.Deletions.end(),
                     [](const RecordTarget& t) { return t.All; });
}

// --record and --find: where the record screen starts.
bool CheckStart(const CommandLine& o, const GivenOptions& given, std::string& fault) {
  if (o.StartRecord && o.FindText) {
    fault = "--record and --find cannot be used together.";
    return false;
  }
  // A mode other than Edit was set through a mode option, so ModeOption has a name to put in the
  // sentence.
  if (o.StartRecord && !InModes(o.Mode, {RunMode::Edit, RunMode::View})) {
    fault =
        "--record is for the editor and --view, and cannot be used with " + given.ModeOption + ".";
    return false;
  }
  return true;
}

// --find, --played-before, --sort and --top: the records chosen.
bool CheckSelection(const CommandLine& o, const GivenOptions& given, std::string& fault) {
  if (o.FindText && !InModes(o.Mode, {RunMode::Edit, RunMode::View, RunMode::List, RunMode::Export,
                                      RunMode::Change})) {
    fault =
        "--find is for the editor, --view, --list, --export, --set and --delete, and cannot "
        "be used with " +
        given.ModeOption + ".";
    return false;
  }
  if (o.PlayedBefore && !InModes(o.Mode, {RunMode::List, RunMode::Export, RunMode::Change})) {
    fault = "--played-before is for --list, --export, --set and --delete.";
    return false;
  }
  // One "all" among the changes and deletions is enough: --find with --delete=5 alone is refused,
  // but passes once another --set or --delete gives all.
  if ((o.FindText || o.PlayedBefore) && o.Mode == RunMode::Change && !NamesAll(o)) {
    fault = std::string(o.FindText ? "--find" : "--played-before") +
            " chooses the records that \"all\" stands for in --set and --delete, and none of "
            "them gives all.";
    return false;
  }
  if ((o.SortBy || o.Top) && !InModes(o.Mode, {RunMode::List, RunMode::Export})) {
    fault = std::string(o.SortBy ? "--sort" : "--top") + " is for --list and --export.";
    return false;
  }
  return true;
}

// The format of a file that --import or --diff reads: --format, else its
// name's extension. For --diff a file without either is a user file.
bool CheckFormats(CommandLine& o, const GivenOptions& given, std::string& fault) {
  if (given.FormatGiven && !InModes(o.Mode, {RunMode::Import, RunMode::Diff})) {
    fault = "--format is for --import and --diff; --export names its format itself.";
    return false;
  }
  // The mode is tested as well because Format starts as Csv, so Csv alone does not show that
  // --export=csv was given. The check above has already refused a --format that could have
  // replaced the export's own.
  if (o.ByteOrderMark && (o.Mode != RunMode::Export || o.Format != TransferFormat::Csv)) {
    fault = "--bom is for --export=csv.";
    return false;
  }
  if (!InModes(o.Mode, {RunMode::Import, RunMode::Diff})) return true;
  const char* path = o.Mode == RunMode::Import ? o.ImportPath : o.DiffPath;
  const std::string option = o.Mode == RunMode::Import ? "--import" : "--diff";
  // Standard input has no file name to take a format from, so this comes before the extension is
  // tried.
  if (!given.FormatGiven && std::strcmp(path, StandardInputPath) == 0) {
    fault = option + "=- reads standard input; give --format=csv or --format=json.";
    return false;
  }
  // An explicit --format wins, since the name is then not looked at: --format=json with
  // --import=a.csv stays JSON.
  bool byName = !given.FormatGiven && option_values::FormatByExtension(path, o.Format);
  if (o.Mode == RunMode::Diff) {
    o.DiffWithExport = given.FormatGiven || byName;
  } else if (!given.FormatGiven && !byName) {
    fault = "the format of " + Quoted(path) +
            " is not known by its name; give --format=csv or --format=json.";
    return false;
  }
  return true;
}

// --backup, --dry-run and --verbose: what goes with writing the file.
bool CheckWrites(const CommandLine& o, std::string& fault) {
  bool changes = InModes(o.Mode, {RunMode::Import, RunMode::Change});
  if (o.DryRun && !changes) {
    fault = "--dry-run is for --import, --set and --delete.";
    return false;
  }
  if (o.Verbose && !changes) {
    fault = "--verbose is for --import, --set and --delete.";
    return false;
  }
  // Unlike the two options above, --backup also goes with the plain editor, though not with
  // --view.
  if (o.Backup && !changes && o.Mode != RunMode::Edit) {
    fault = "--backup is for the editor, --import, --set and --delete, which write the file.";
    return false;
  }
  if (o.Backup) {
    // Without a FILE the default name is tested, as that is the file the run would write.
    const char* file = o.File != nullptr ? o.File : UserFileName;
    if (BackupPathFor(file) == file) {
      fault = "the backup of " + Quoted(file) + " would have the file's own name.";
      return false;
    }
  }
  return true;
}

}  // namespace

bool CheckTogether(CommandLine& options, const GivenOptions& given, std::string& fault) {
  return CheckStart(options, given, fault) && CheckSelection(options, given, fault) &&
         CheckFormats(options, given, fault) && CheckWrites(options, fault);
}
