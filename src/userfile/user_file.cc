// The UserFile object: the path as the operator named it and the names that
// sentences and questions derive from it.
#include "userfile/user_file.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "userfile/path_words.h"
#include "userfile/user_file_state.h"
#include "userfile/user_record.h"

UserFile::UserFile(std::string path, bool keepBackup, const StopFlag* stopFlag,
                   const FileCallsMaker& makeCalls)
    : state_(std::make_unique<State>(std::move(path), keepBackup, stopFlag, makeCalls)) {}

UserFile::~UserFile() = default;

const std::string& UserFile::Path() const {
  return state_->Path;
}

bool UserFile::KeepsBackup() const {
  return state_->KeepBackup;
}

void UserFile::SetStopPoll(StopPoll poll) {
  state_->Stop.SetPoll(std::move(poll));
}

const char* UserFile::BaseName() const {
  return PathBaseName(state_->Path);
}

std::string UserFile::BackupPath() const {
  return BackupPathInWords(*state_);
}

int UserFile::TrailingBytes() const {
  return static_cast<int>(state_->Remembered.Bytes->size() % RecordSize);
}
