// The records go from the user table to the transfer layer and back; the
// listing and the export open the file only to read it.
#include "editor/transfer_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/break_request.h"
#include "console/console.h"
#include "editor/exit_status.h"
#include "editor/failure.h"
#include "transfer/record_export.h"
#include "transfer/record_import.h"
#include "transfer/record_list.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace {

// No import of 500 records comes near this; it keeps a wrong PATH (a
// device, a huge file) from filling the memory.
constexpr size_t MaxImportBytes = 16 * 1024 * 1024;

std::vector<UserFields> LoadedRecords() {
  std::vector<UserFields> records;
  records.reserve(RecordCount);
  for (int slot = 1; slot <= RecordCount; ++slot) records.push_back(UserTable[slot]);
  return records;
}

int WriteOutput(const std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "usredit: could not write to standard output: %s.\n",
                 std::strerror(errno));
    return exit_status::OutputFailed;
  }
  return exit_status::Success;
}

// Reads the whole import file; on failure says why on standard error.
bool ReadImportFile(const char* path, std::string& text) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    std::fprintf(stderr, "usredit: could not open %s: %s.\n", path, std::strerror(errno));
    return false;
  }
  // Opened without waiting for a FIFO's writer; read with waiting, so that a
  // pipe (jq ... | usredit --import=/dev/stdin, or <(...)) is read to its end.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  char buffer[65536];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      if (console::BreakRequested) console::BreakStop();
      continue;
    }
    if (n < 0) {
      std::fprintf(stderr, "usredit: could not read %s: %s.\n", path, std::strerror(errno));
      close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > MaxImportBytes) {
      std::fprintf(stderr, "usredit: %s is larger than %zu MiB, far more than 500 records.\n", path,
                   MaxImportBytes / (1024 * 1024));
      close(fd);
      return false;
    }
  }
  close(fd);
  return true;
}

}  // namespace

int RunList() {
  CheckIo(LoadUserFile(LoadAccess::ReadOnly));
  return WriteOutput(transfer::ListRecords(LoadedRecords()));
}

int RunExport(transfer::TransferFormat format) {
  CheckIo(LoadUserFile(LoadAccess::ReadOnly));
  return WriteOutput(transfer::ExportRecords(LoadedRecords(), format));
}

int RunImport(const char* path, transfer::TransferFormat format) {
  // Ctrl-C or a termination signal stops the import as it stops the editor:
  // before the write-back commits, nothing is written and no hidden file stays.
  console::InstallBreakHandlers();
  SetStopFlag(&console::BreakRequested);
  std::string text;
  if (!ReadImportFile(path, text)) {
    std::fprintf(stderr, "usredit: nothing was written to %s.\n", UserFilePath);
    return exit_status::ImportRefused;
  }
  transfer::ImportOutcome outcome = transfer::ImportRecords(text, format, MaxUsers);
  if (!outcome.Faults.empty()) {
    for (const std::string& fault : outcome.Faults)
      std::fprintf(stderr, "usredit: %s: %s\n", path, fault.c_str());
    std::fprintf(stderr, "usredit: nothing was written to %s.\n", UserFilePath);
    return exit_status::ImportRefused;
  }

  CheckIo(LoadUserFile());
  int trailing = LoadedTrailingBytes();
  RecordCount = static_cast<int16_t>(outcome.Records.size());
  for (int slot = 1; slot <= RecordCount; ++slot) {
    UserSlot& target = UserTable[slot];
    static_cast<UserFields&>(target) = outcome.Records[slot - 1];
    // New records: the cells behind a short text hold nothing of the old ones.
    target.Loaded = UserRecord{};
    target.Deleted = 0;
  }
  Modified = true;

  WriteBackResult result = WriteUserTable(WriteBackMode::CompareFirst);
  if (result.Outcome == WriteBackOutcome::Locked)
    result = WriteUserTable(WriteBackMode::WaitForLock);
  CheckIo(result);
  // Without an operator to ask, a file that another program changed or
  // holds since the load is left to that program.
  if (result.Outcome == WriteBackOutcome::ChangedOnDisk ||
      result.Outcome == WriteBackOutcome::Locked) {
    std::fprintf(stderr, "usredit: %s %s; nothing was written.\n", UserFilePath,
                 result.Outcome == WriteBackOutcome::Locked
                     ? "is locked by another program"
                     : "changed on disk while the import read it");
    return exit_status::ImportRefused;
  }
  if (KeepBackup)
    std::fprintf(stderr, "usredit: kept the old file as %s.\n", UserFileBackupPath().c_str());
  if (trailing > 0)
    std::fprintf(stderr, "usredit: dropped the %d bytes after the last whole record of %s.\n",
                 trailing, UserFilePath);
  std::fprintf(stderr, "usredit: wrote %d records to %s.\n", static_cast<int>(RecordCount),
               UserFilePath);
  return exit_status::Success;
}
