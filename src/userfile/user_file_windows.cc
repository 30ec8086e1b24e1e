// PLACEHOLDER until the Windows file layer is written.
#include <string>

#include "userfile/backup_file.h"
#include "userfile/repair_user_file.h"
#include "userfile/user_file.h"

// Holds just the path and the backup flag, which the constructor stores and the accessors read
// back. The load, the write-back and the repair return a Failed result at once, leaving the table
// and the disk untouched; the stop flag and the poll are not kept.
struct UserFile::State {
  std::string Path;
  bool KeepBackup;
};

UserFile::UserFile(std::string path, bool keepBackup, const StopFlag*)
    : state_(new State{std::move(path), keepBackup}) {}
// Defined here, where State is complete, because unique_ptr must see the whole type to delete it.
UserFile::~UserFile() = default;
const std::string& UserFile::Path() const {
  return state_->Path;
}
bool UserFile::KeepsBackup() const {
  return state_->KeepBackup;
}
void UserFile::SetStopPoll(std::function<void()>) {}
const char* UserFile::BaseName() const {
  return state_->Path.c_str();
}
std::string UserFile::BackupPath() const {
  return BackupPathFor(state_->Path);
}
int UserFile::TrailingBytes() const {
  return 0;
}

LoadResult LoadUserFile(UserFile&, UserTable&, LoadAccess) {
  return {LoadOutcome::Failed, {5, {1, 0x10}, "not built yet", {}}};
}
WriteBackResult WriteUserTable(UserFile&, UserTable&, WriteBackMode) {
  return {WriteBackOutcome::Failed, {5, {2, 0x10}, "not built yet", {}}};
}
RepairResult RepairUserFile(UserFile&, const UserTable&, FileDamage) {
  return {RepairOutcome::Failed, {5, {3, 0x10}, "not built yet", {}}, 0};
}
