// What a UserFile holds, for the file layer's own files: the path as the
// operator named it, the stop control, the file calls, and the file as the
// load resolved and read it. Outside the file layer UserFile::State stays
// incomplete.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "userfile/file_calls.h"
#include "userfile/remembered_file.h"
#include "userfile/stop_control.h"
#include "userfile/user_file.h"

struct UserFile::State {
  State(std::string path, bool keepBackup, const StopFlag* stopFlag, const FileCallsMaker& make)
      : Path(std::move(path)),
        KeepBackup(keepBackup),
        Stop(stopFlag),
        Calls(make ? make(Stop) : MakeSystemFileCalls(Stop)) {}
  ~State() { Calls->CloseFolder(Remembered.Folder); }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  const std::string Path;  // as the operator named it; every sentence says it so
  const bool KeepBackup;
  // A backup is kept once a session: the first write-back's, of the file as
  // it stood before the session changed it.
  bool BackupKept = false;
  StopControl Stop;
  const std::unique_ptr<FileCalls> Calls;  // made over Stop, so declared after it
  RememberedFile Remembered;
};

// The backup's path as sentences name it (UserFile::BackupPath).
std::string BackupPathInWords(const UserFile::State& state);
