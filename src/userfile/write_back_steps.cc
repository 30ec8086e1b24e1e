// The pieces the write-back strategies share: hidden files of our own, the
// copy of one file's bytes onto another, and the records written from the
// table.
#include "userfile/write_back_steps.h"

#include <cstring>
#include <memory>

#include "userfile/table_bytes.h"

namespace {

// How many bytes of text, from the start, fit in room without cutting a
// character of UTF-8 in two.
size_t FittingPrefix(const std::string& text, size_t room) {
  if (text.size() <= room) return text.size();
  size_t at = room;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  return at;
}

}  // namespace

int HiddenFile::Create(const FolderRef& folder, const char* prefix, const std::string& baseName,
                       const char* suffix, bool onlyTheUser) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr size_t TagLength = HiddenTagLength;
  // A long name is cut so that the hidden one still fits.
  const size_t fixed = std::strlen(prefix) + std::strlen(suffix) + TagLength;
  const size_t room = calls_.NameMax() > fixed ? calls_.NameMax() - fixed : 0;
  const std::string stem = prefix + baseName.substr(0, FittingPrefix(baseName, room)) + suffix;
  int code = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t value = calls_.Unpredictable();
    std::string name = stem;
    for (size_t i = 0; i < TagLength; ++i, value /= 62) name += Letters[value % 62];
    code = calls_.CreateExclusive(folder, name, onlyTheUser, File.Slot());
    if (code == 0) {
      // Locked while it lives, so that the next start can tell a file that
      // a killed write-back left from one a running write-back holds.
      calls_.TryLock(File.Get(), LockKind::Exclusive);
      Folder = &folder;
      Name = name;
      return 0;
    }
    if (!calls_.Exists(code)) break;
  }
  Name.clear();
  return code;
}

void HiddenFile::Remove() {
  // Removed while still open and locked: no other start takes it for a
  // leftover of its own meanwhile.
  if (!Name.empty()) calls_.Remove(*Folder, Name);
  File.Reset();
  Keep();
}

HiddenFile::~HiddenFile() {
  Remove();
}

void HiddenFile::RemoveOnCrash() {
  calls_.NoteHiddenFile(*Folder, Name);
  noted_ = true;
}

void HiddenFile::Keep() {
  if (noted_) calls_.ForgetHiddenFile();
  noted_ = false;
  Name.clear();
}

std::string HiddenFile::InWords() const {
  return calls_.PathInWords(*Folder, Name);
}

void RemoveLeftovers(UserFile::State& state) {
  FileCalls& calls = *state.Calls;
  const RememberedFile& remembered = state.Remembered;
  const std::string prefix = "." + remembered.Name + ".";
  std::vector<std::string> names;
  if (calls.ListNames(remembered.Folder, prefix, names) != 0) return;
  for (const std::string& name : names) {
    const std::string rest = name.substr(prefix.size());
    bool leftover = false;
    for (const char* kind : {"new-", "bak-"})
      leftover = leftover || (rest.size() == std::strlen(kind) + HiddenTagLength &&
                              rest.compare(0, std::strlen(kind), kind) == 0);
    if (!leftover) continue;
    OpenedFile left(calls);
    if (calls.OpenInFolder(remembered.Folder, name, OpenFor::ReadingAndWriting, left.Slot()) != 0)
      continue;
    if (calls.TryLock(left.Get(), LockKind::Exclusive) != LockResult::Taken) continue;
    calls.Remove(remembered.Folder, name);
  }
}

int CopyFileBytes(FileCalls& calls, FileId from, FileId to) {
  constexpr size_t BlockSize = LoadCapacity + 1;
  std::unique_ptr<uint8_t[]> block(new uint8_t[BlockSize]);
  long long at = 0;
  for (;;) {
    size_t n = 0;
    if (int code = calls.ReadAt(from, block.get(), BlockSize, at, n); code != 0) return code;
    if (n == 0) break;
    size_t written = 0;
    if (int code = calls.WriteAt(to, block.get(), n, at, written); code != 0) return code;
    at += static_cast<long long>(n);
  }
  return calls.SetSize(to, at);
}

ByteBuffer TableBytes(const UserTable& table) {
  ByteBuffer bytes(static_cast<size_t>(CountUnmarked(table)) * RecordSize);
  EncodeUnmarked(table, bytes.data());
  return bytes;
}

StepResult WriteRecords(UserFile::State& state, const UserTable& table, const ByteBuffer& bytes,
                        FileId file) {
  FileCalls& calls = *state.Calls;
  if (state.Stop.StopRequested()) return {Step::Interrupted, {}};
  // One write of the whole table, so that a reader sees the file before it
  // or after it and no record in between.
  size_t moved = 0;
  int code = calls.WriteAt(file, bytes.data(), bytes.size(), 0, moved);
  if (code == 0) return {};
  int slot = UnmarkedSlot(table, moved / RecordSize);
  std::string what = "could not write record " + std::to_string(slot) + " to " + state.Path;
  if (moved == 0)
    return StepFailedOrStopped(calls, code, FileOperation::Write, place::WriteRecord, what);
  if (calls.Interrupted(code)) return {Step::Interrupted, {}};
  return StepFailed(
      Failure(error_number::ShortWrite, place::WriteRecord, what + ": " + calls.Words(code) + "."));
}
