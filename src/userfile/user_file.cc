// The UserFile object, the same on every system: the path as the operator
// named it and the names that sentences and questions derive from it. What
// the load remembers of the file is each system's own
// (remembered_file.cc, remembered_file_windows.cc).
#include "userfile/user_file.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "userfile/path_words.h"
#include "userfile/user_file_state.h"

UserFile::UserFile(std::string path, bool keepBackup, const StopFlag* stopFlag)
    : state_(std::make_unique<State>(std::move(path), keepBackup, stopFlag)) {}

UserFile::~UserFile() = default;

const std::string& UserFile::Path() const {
  return state_->Path;
}

bool UserFile::KeepsBackup() const {
  return state_->KeepBackup;
}

void UserFile::SetStopPoll(std::function<void()> poll) {
  state_->Stop.SetPoll(std::move(poll));
}

const char* UserFile::BaseName() const {
  return PathBaseName(state_->Path);
}

std::string UserFile::BackupPath() const {
  return BackupPathInWords(*state_);
}

int UserFile::TrailingBytes() const {
  return static_cast<int>(state_->Remembered.ByteCount % RecordSize);
}
