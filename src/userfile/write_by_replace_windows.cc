// The usual write-back on Windows: the records go to a new hidden file in
// the same folder, which is flushed and put in the old one's place by
// ReplaceFileW; the old file keeps its access list, attributes and streams
// on the new one. Until then the old file is untouched.
#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

namespace {

// Codes of a replace that another program's hold on the old file, or the
// folder's access list, refused: nothing has changed.
bool ReplaceRefused(DWORD code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_ACCESS_DENIED || code == ERROR_UNABLE_TO_REMOVE_REPLACED ||
         code == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
}

// Replaces the old file by the new one. The old one is moved to a hidden
// name of our own and deleted there: a replace left to choose that name
// itself may leave it behind (Wine's does, when it is refused). 0, or the
// Windows error code; the old file is under the name again after a failure.
DWORD Replace(const std::wstring& target, HiddenFile& fresh, const std::wstring& folder,
              const std::wstring& name) {
  HiddenFile aside;
  bool reserved = aside.Create(folder, L".", name, L".old-") == 0;
  aside.File.Reset();
  if (ReplaceFileW(target.c_str(), fresh.Path.c_str(), reserved ? aside.Path.c_str() : nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    // Deleted once the last program that holds it lets it go.
    aside.Remove();
    return 0;
  }
  DWORD code = GetLastError();
  // The old file was moved aside but the new one not put in: back it goes.
  if (code == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 &&
      MoveFileExW(aside.Path.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
    aside.Keep();
  aside.Remove();
  return code;
}

// Puts the new file under the name: the commit.
StepResult PutIntoPlace(UserFile::State& state, HiddenFile& fresh, bool replacing) {
  StopControl& stop = state.Stop;
  const RememberedFile& remembered = state.Remembered;
  const std::wstring target = remembered.WholePath();
  stop.BeginCommit();
  DWORD code = 0;
  if (replacing)
    code = Replace(target, fresh, remembered.Folder, remembered.Name);
  else if (!MoveFileExW(fresh.Path.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    code = GetLastError();
  stop.EndCommit();
  if (code != 0) {
    fresh.Remove();
    if (replacing && ReplaceRefused(code)) return {Step::Refused, {}};
    return StepFailed(WindowsFailure(code, FileOperation::Rename, place::WriteRename,
                                     "could not put the new " + state.Path + " in place"));
  }
  fresh.Keep();
  return {};
}

}  // namespace

StepResult ReplaceWhole(UserFile::State& state, const UserTable& table, const FileHandle* old,
                        FileInfo& written) {
  const RememberedFile& remembered = state.Remembered;
  HiddenFile fresh;
  if (DWORD code = fresh.Create(remembered.Folder, L".", remembered.Name, L".new-"); code != 0) {
    if (code == ERROR_ACCESS_DENIED) return {Step::Refused, {}};
    if (code == ERROR_PATH_NOT_FOUND)
      return StepFailed(Failure(error_number::PathNotFound, place::WriteCreate,
                                "the folder " + FolderAsGiven(state.Path) + " no longer exists."));
    return StepFailed(
        WindowsFailure(code, FileOperation::Open, place::WriteCreate,
                       "could not create a new file in " + FolderAsGiven(state.Path)));
  }
  fresh.RemoveOnCrash();
  auto discard = [&](StepResult r) {
    fresh.Remove();
    return r;
  };
  if (StepResult r = WriteRecords(state, table, fresh.File.Get()); r.Outcome != Step::Done)
    return discard(std::move(r));
  if (!FlushFileBuffers(fresh.File.Get()))
    return discard(StepFailed(WindowsFailure(GetLastError(), FileOperation::Sync, place::WriteSync,
                                             "could not flush the new " + state.Path)));
  if (state.Stop.StopRequested()) return discard({Step::Interrupted, {}});
  if (!QueryFile(fresh.File.Get(), written))
    return discard(
        StepFailed(WindowsFailure(GetLastError(), FileOperation::Query, place::WriteClose,
                                  "could not query the new " + state.Path)));
  if (!fresh.File.Close())
    return discard(
        StepFailed(WindowsFailure(GetLastError(), FileOperation::Close, place::WriteClose,
                                  "could not close the new " + state.Path)));
  if (StepResult r = PutIntoPlace(state, fresh, old != nullptr); r.Outcome != Step::Done) return r;
  // The replace may give the file under the name an identity of its own.
  FileInfo there;
  if (QueryByName(remembered.WholePath(), there)) written = there;
  return {};
}
