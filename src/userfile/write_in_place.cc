// The write-back for a file that a rename may not replace (other hard links,
// an identity that a new file cannot take, a folder that refuses new files
// or the rename, another program's hold on it): the old file is rewritten
// through its open file, after a flushed recovery copy of its bytes. A
// failure part-way writes those bytes back; where even that fails, the copy
// stays and the sentence names it.
#include "userfile/write_back_steps.h"

namespace {

// The recovery copy goes beside the file when the folder takes new files,
// else into the user's own folders. 0, or the code of the try beside the
// file.
int CreateRecoveryCopy(UserFile::State& state, HiddenFile& copy, OpenedFolder& otherFolder) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  int code = copy.Create(remembered.Folder, ".", remembered.Name, ".recovery-");
  if (code == 0 || !(calls.Refused(code) || calls.ReadOnlyPlace(code))) return code;
  for (int index = 0; index < OtherFolderCount; ++index) {
    calls.CloseFolder(otherFolder.Folder);
    if (calls.OpenOtherFolder(index, otherFolder.Folder) &&
        copy.Create(otherFolder.Folder, "usredit-", remembered.Name, ".recovery-") == 0)
      return 0;
  }
  return code;
}

}  // namespace

StepResult RewriteInPlace(UserFile::State& state, const UserTable& table,
                          const std::vector<uint8_t>& bytes, FileId file, FileStatus& written) {
  FileCalls& calls = *state.Calls;
  StopControl& stop = state.Stop;
  const std::string what = "could not make a recovery copy of " + state.Path;
  OpenedFolder otherFolder(calls);
  HiddenFile copy(calls);
  if (int code = CreateRecoveryCopy(state, copy, otherFolder); code != 0)
    return StepFailedOrStopped(calls, code, FileOperation::Open, place::WriteRecoveryCopy, what);
  int code = CopyFileBytes(calls, file, copy.File.Get());
  if (code == 0) code = calls.Flush(copy.File.Get());
  if (code != 0) {
    copy.Remove();
    return StepFailedOrStopped(calls, code, FileOperation::Write, place::WriteRecoveryCopy, what);
  }
  if (stop.StopRequested()) {
    copy.Remove();
    return {Step::Interrupted, {}};
  }

  stop.BeginCommit();
  auto restore = [&](IoResult failure) {
    if (CopyFileBytes(calls, copy.File.Get(), file) == 0 && calls.Flush(file) == 0) {
      copy.Remove();
      failure.Detail += " " + state.Path + " was put back as it was.";
    } else {
      failure.Detail += " The old records are kept in " + copy.InWords() + ".";
      copy.Keep();
    }
    stop.EndCommit();
    return StepFailed(std::move(failure));
  };
  const long long newSize = static_cast<long long>(bytes.size());
  if (StepResult r = WriteRecords(state, table, bytes, file); r.Outcome != Step::Done)
    return restore(std::move(r.Failure));
  if (int failed = calls.SetSize(file, newSize); failed != 0)
    return restore(SystemFailure(calls, failed, FileOperation::Write, place::WriteTruncate,
                                 "could not cut " + state.Path + " to its new length"));
  if (int failed = calls.Flush(file); failed != 0)
    return restore(SystemFailure(calls, failed, FileOperation::Sync, place::WriteSync,
                                 "could not flush " + state.Path));
  if (calls.Status(file, written) != 0) written.Size = newSize;
  copy.Remove();
  stop.EndCommit();
  return {};
}
