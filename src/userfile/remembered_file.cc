// The backup's name beside the remembered file, and in sentences.
#include "userfile/remembered_file.h"

#include "userfile/backup_file.h"
#include "userfile/path_words.h"
#include "userfile/user_file_state.h"

std::string BackupName(const RememberedFile& file) {
  return BackupPathFor(file.Name);
}

std::string BackupPathInWords(const UserFile::State& state) {
  const RememberedFile& file = state.Remembered;
  if (file.Name.empty() || state.Calls->SameName(file.Name, PathBaseName(state.Path)))
    return BackupPathFor(state.Path);
  return state.Calls->PathInWords(file.Folder, BackupName(file));
}
