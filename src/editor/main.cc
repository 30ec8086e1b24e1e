// usredit: the full-screen editor for a Quizmar user file, QUIZMAR.USR in
// the current folder unless another FILE is named; with an option it shows
// the record screen read only, or lists, exports, imports, changes or
// compares the records instead, without a terminal.
//
// main owns everything the run works on (the user file, its table, the
// terminal and the console) and is the one place that writes the run's last
// words and decides its exit status. It installs the break handlers for the
// modes that stop cleanly, the editor and the modes that write (the import,
// --set and --delete), and hands the break flag they set to every layer that
// looks at it.
#include <cstdio>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/system_terminal.h"
#include "editor/command_line.h"
#include "editor/diff_mode.h"
#include "editor/edit_modes.h"
#include "editor/editor_session.h"
#include "editor/exit_status.h"
#include "editor/failure.h"
#include "editor/main_loop.h"
#include "editor/program_arguments.h"
#include "editor/sentences.h"
#include "editor/standard_output.h"
#include "editor/standard_streams.h"
#include "editor/transfer_modes.h"
#include "editor/usage_text.h"
#include "signals/break_request.h"
#include "text/environment_locale.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace {

// What --find and --played-before choose.
transfer::RecordSelection ChosenBy(const CommandLine& options) {
  transfer::RecordSelection selection;
  if (options.FindText) selection.NamePart = &*options.FindText;
  selection.PlayedBefore = options.PlayedBefore;
  return selection;
}

// What --find, --played-before, --sort and --top ask the listing and the
// export to show.
ShownRecords ShownBy(const CommandLine& options) {
  ShownRecords shown;
  shown.Selection = ChosenBy(options);
  shown.Selection.SortBy = options.SortBy;
  shown.Selection.Top = options.Top;
  shown.FindTextAsGiven = options.FindTextAsGiven;
  shown.PlayedBeforeAsGiven = options.PlayedBeforeAsGiven;
  shown.ByteOrderMark = options.ByteOrderMark;
  return shown;
}

ChangeRequest ChangesBy(const CommandLine& options) {
  ChangeRequest request;
  request.Sets = options.Changes;
  request.Deletions = options.Deletions;
  request.Choice = ChosenBy(options);
  request.FindTextAsGiven = options.FindTextAsGiven;
  request.PlayedBeforeAsGiven = options.PlayedBeforeAsGiven;
  request.Report = {options.DryRun, options.Verbose};
  return request;
}

RunEnd RunEditorMode(const CommandLine& options, const std::string& path, UserTable& table) {
  InstallBreakHandlers();
  // Ctrl-Break also cuts short a slow load or write-back. A view keeps no
  // backup: it never writes.
  UserFile file(path, options.Backup, &BreakRequested);
  std::unique_ptr<console::Terminal> terminal = console::MakeSystemTerminal(BreakRequested);
  console::Console console(*terminal, BreakRequested);
  EditorSession session{console, file, table};
  EditorStart start;
  start.Record = options.StartRecord;
  if (options.FindText) start.FindText = &*options.FindText;
  start.FindTextAsGiven = options.FindTextAsGiven;
  start.ViewOnly = options.Mode == RunMode::View;
  return RunEditor(session, start);
}

RunEnd Run(const CommandLine& options) {
  // The table and the remembered file are large; they live for the whole run.
  auto table = std::make_unique<UserTable>();
  std::string path = options.File != nullptr ? options.File : UserFileName;
  switch (options.Mode) {
    case RunMode::Help:
      return RunEnd::WithStatus(WriteStandardOutput(UsageText()));
    case RunMode::Version:
      return RunEnd::WithStatus(WriteStandardOutput(VersionText()));
    case RunMode::List: {
      // Only reads: nothing to stop cleanly, so signals keep their defaults
      // (but SIGPIPE, see main).
      UserFile file(path);
      return RunList(file, *table, ShownBy(options));
    }
    case RunMode::Export: {
      UserFile file(path);
      return RunExport(file, *table, options.Format, ShownBy(options));
    }
    case RunMode::Import: {
      // Ctrl-C or a termination signal stops the import as it stops the
      // editor: before the write-back commits, nothing is written and no
      // hidden file stays.
      InstallBreakHandlers();
      UserFile file(path, options.Backup, &BreakRequested);
      return RunImport(file, *table, options.ImportPath, options.Format,
                       {options.DryRun, options.Verbose}, BreakRequested);
    }
    case RunMode::Change: {
      // Ctrl-C stops the changes as it stops the import: nothing written.
      InstallBreakHandlers();
      UserFile file(path, options.Backup, &BreakRequested);
      return RunChanges(file, *table, ChangesBy(options));
    }
    case RunMode::Diff: {
      // Only reads, as the listing: signals keep their defaults.
      UserFile file(path);
      auto otherTable = std::make_unique<UserTable>();
      return RunDiff(file, *table, *otherTable,
                     {options.DiffPath, options.DiffWithExport, options.Format}, BreakRequested);
    }
    case RunMode::Edit:
    case RunMode::View:
      break;
  }
  return RunEditorMode(options, path, *table);
}

// Whether standard output is the run's data: then the run-time error line
// goes with the other sentences, to standard error.
bool OutputIsData(const CommandLine& options) {
  switch (options.Mode) {
    case RunMode::List:
    case RunMode::Export:
    case RunMode::Diff:
      return true;
    case RunMode::Import:
    case RunMode::Change:
      return options.DryRun || options.Verbose;  // the change listing
    default:
      return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The locale's character set: for the text to find and the listing (on
  // Windows, where both are UTF-8, for the letter case only).
  text::UseEnvironmentLocale();
  ProgramArguments arguments(argc, argv);
  CommandLine options;
  std::string fault;
  bool parsed = ParseCommandLine(arguments.Count(), arguments.Values(), options, fault);
  // The modes without a terminal report a closed standard output with a
  // sentence and status 203 rather than die of SIGPIPE, as the editor does.
  GuardStandardStreams(!parsed || (options.Mode != RunMode::Edit && options.Mode != RunMode::View));
  if (!parsed) {
    Say(fault);
    WriteStreamText(stderr, "Try 'usredit --help'.\n");
    return exit_status::UsageError;
  }
  RunEnd end = Run(options);
  int status = FinishRun(
      end, OutputIsData(options) ? ReportStream::StandardError : ReportStream::StandardOutput);
  // --diff keeps 0 and 1 for its answer, also where a run-time error's
  // number would come out as one of them.
  if (options.Mode == RunMode::Diff && end.Kind != RunEnd::How::Status &&
      status < exit_status::DiffTrouble)
    status = exit_status::DiffTrouble;
  return status;
}
