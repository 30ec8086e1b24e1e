// The Windows write-back for a file that cannot be replaced whole (other
// hard links, another owner or data streams of its own, or another program
// holds it open where the system cannot rename over an open file): the old
// file is rewritten through its locked
// handle, after a flushed recovery copy of its bytes. A failure part-way
// writes those bytes back; where even that fails, the copy stays and the
// sentence names it.
#include "userfile/check_places.h"
#include "userfile/write_back_steps_windows.h"

namespace {

// The recovery copy goes beside the file when the folder takes new files,
// else into the temporary folder: 0, or the Windows error code.
DWORD CreateRecoveryCopy(UserFile::State& state, HiddenFile& copy) {
  const RememberedFile& remembered = state.Remembered;
  DWORD code = copy.Create(remembered.Folder, L".", remembered.Name, L".recovery-");
  if (code == 0 || (code != ERROR_ACCESS_DENIED && code != ERROR_WRITE_PROTECT)) return code;
  wchar_t temporary[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return code;
  return copy.Create(std::wstring(temporary, length), L"usredit-", remembered.Name, L".recovery-");
}

}  // namespace

StepResult RewriteInPlace(UserFile::State& state, const UserTable& table, HANDLE file,
                          FileInfo& written) {
  StopControl& stop = state.Stop;
  const std::string what = "could not make a recovery copy of " + state.Path;
  // No crash removes the copy: once the old file changes it is the way back.
  HiddenFile copy;
  if (DWORD code = CreateRecoveryCopy(state, copy); code != 0)
    return StepFailed(WindowsFailure(code, FileOperation::Open, place::WriteRecoveryCopy, what));
  DWORD code = CopyFileBytes(state, file, copy.File.Get());
  if (code == 0 && !FlushFileBuffers(copy.File.Get())) code = GetLastError();
  if (code != 0) {
    copy.Remove();
    return StepFailed(WindowsFailure(code, FileOperation::Write, place::WriteRecoveryCopy, what));
  }
  if (stop.StopRequested()) {
    copy.Remove();
    return {Step::Interrupted, {}};
  }

  stop.BeginCommit();
  auto restore = [&](IoResult failure) {
    if (CopyFileBytes(state, copy.File.Get(), file) == 0 && FlushFileBuffers(file)) {
      copy.Remove();
      failure.Detail += " " + state.Path + " was put back as it was.";
    } else {
      failure.Detail += " The old records are kept in " + copy.InWords() + ".";
    }
    stop.EndCommit();
    return StepFailed(std::move(failure));
  };
  const long long newSize = static_cast<long long>(CountUnmarked(table)) * RecordSize;
  if (StepResult r = WriteRecords(state, table, file); r.Outcome != Step::Done)
    return restore(std::move(r.Failure));
  if (!SetFileSize(file, newSize))
    return restore(WindowsFailure(GetLastError(), FileOperation::Write, place::WriteTruncate,
                                  "could not cut " + state.Path + " to its new length"));
  if (!FlushFileBuffers(file))
    return restore(WindowsFailure(GetLastError(), FileOperation::Sync, place::WriteSync,
                                  "could not flush " + state.Path));
  if (!QueryFile(file, written)) written.Size = newSize;
  copy.Remove();
  stop.EndCommit();
  return {};
}
