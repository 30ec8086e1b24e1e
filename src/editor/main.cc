// usredit: the full-screen editor for a Quizmar user file, QUIZMAR.USR in
// the current folder unless another FILE is named; with an option it lists,
// exports or imports the records instead, without a terminal.
#include <clocale>
#include <cstdio>
#include <string>

#include "editor/command_line.h"
#include "editor/exit_status.h"
#include "editor/main_loop.h"
#include "editor/transfer_modes.h"
#include "userfile/user_file.h"

int main(int argc, char** argv) {
  // The locale's character set: for the text to find and the listing.
  std::setlocale(LC_CTYPE, "");
  CommandLine options;
  std::string fault;
  if (!ParseCommandLine(argc, argv, options, fault)) {
    std::fprintf(stderr, "usredit: %s\nTry 'usredit --help'.\n", fault.c_str());
    return exit_status::UsageError;
  }
  if (options.File != nullptr) UserFilePath = options.File;
  KeepBackup = options.Backup;
  switch (options.Mode) {
    case RunMode::Help:
      std::fputs(UsageText(), stdout);
      return std::fflush(stdout) == 0 ? exit_status::Success : exit_status::OutputFailed;
    case RunMode::Version:
      std::fputs(VersionText(), stdout);
      return std::fflush(stdout) == 0 ? exit_status::Success : exit_status::OutputFailed;
    case RunMode::List:
      return RunList();
    case RunMode::Export:
      return RunExport(options.Format);
    case RunMode::Import:
      return RunImport(options.ImportPath, options.Format);
    case RunMode::Edit:
      break;
  }
  EditorStart start;
  start.Record = options.StartRecord;
  if (options.FindText) start.FindText = &*options.FindText;
  start.FindTextAsGiven = options.FindTextAsGiven;
  return RunEditor(start);
}
