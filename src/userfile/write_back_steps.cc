// The pieces the write-back strategies share: hidden files of our own, the
// copy of one file's bytes onto another, and the records written from the
// table.
#include "userfile/write_back_steps.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "signals/crash_cleanup.h"
#include "userfile/check_places.h"

int HiddenFile::Create(int folder, const char* folderPath, const char* prefix, const char* baseName,
                       const char* suffix) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
      unsigned value = static_cast<unsigned>(getpid()) * 2654435761u + attempt * 40503u;
      for (unsigned char& c : random) c = static_cast<unsigned char>(value >>= 5);
    }
    char tag[7];
    for (int i = 0; i < 6; ++i) tag[i] = Letters[random[i] % 62];
    tag[6] = '\0';
    // A long name is cut so that the hidden one still fits.
    int room = NAME_MAX - static_cast<int>(std::strlen(prefix) + std::strlen(suffix) + 6);
    std::snprintf(Name, sizeof Name, "%s%.*s%s%s", prefix, room, baseName, suffix, tag);
    int fd = Retrying(stop_, [&] {
      return openat(folder, Name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    });
    if (fd >= 0) {
      Folder = folder;
      std::snprintf(Path, sizeof Path, "%s/%s", folderPath, Name);
      File.Reset(fd);
      return fd;
    }
    if (errno != EEXIST) break;
  }
  Name[0] = '\0';
  return -1;
}

void HiddenFile::Remove() {
  if (Name[0] != '\0') Retrying(stop_, [&] { return unlinkat(Folder, Name, 0); });
  Keep();
}

HiddenFile::~HiddenFile() {
  if (noted_) ForgetHiddenFile();
}

void HiddenFile::RemoveOnCrash() {
  NoteHiddenFile(Folder, Name);
  noted_ = true;
}

void HiddenFile::Keep() {
  if (noted_) ForgetHiddenFile();
  noted_ = false;
  Name[0] = '\0';
}

int CopyFile(UserFile::State& state, int from, int to) {
  uint8_t* block = state.OnDisk;
  constexpr size_t BlockSize = sizeof state.OnDisk;
  off_t at = 0;
  for (;;) {
    ssize_t n = Retrying(state.Stop, [&] { return pread(from, block, BlockSize, at); });
    if (n < 0) return -1;
    if (n == 0) break;
    if (Retrying(state.Stop, [&] { return lseek(to, at, SEEK_SET); }) < 0) return -1;
    errno = ENOSPC;  // what a write that stores fewer bytes without an error means
    if (WriteFully(state.Stop, to, block, static_cast<size_t>(n)) != n) return -1;
    at += n;
  }
  if (Retrying(state.Stop, [&] { return ftruncate(to, at); }) != 0) return -1;
  return 0;
}

size_t EncodeTable(UserFile::State& state, const UserTable& table) {
  return EncodeUnmarked(table, state.Written);
}

StepResult WriteRecords(UserFile::State& state, const UserTable& table, int fd) {
  if (state.Stop.StopRequested()) return {Step::Interrupted, {}};
  const size_t size = EncodeTable(state, table);
  // One write of the whole table, so that a reader sees the file before it
  // or after it and no record in between.
  errno = 0;
  ssize_t n = WriteFully(state.Stop, fd, state.Written, size);
  if (n == static_cast<ssize_t>(size)) return {};
  int err = errno;
  int slot = UnmarkedSlot(table, n < 0 ? 0 : static_cast<size_t>(n) / RecordSize);
  std::string what = "could not write record " + std::to_string(slot) + " to " + state.Path;
  if (n < 0)
    return StepFailedOrStopped(state.Stop, err, FileOperation::Write, place::WriteRecord, what);
  if (state.Stop.Interrupted(err)) return {Step::Interrupted, {}};
  return StepFailed(
      Failure(error_number::ShortWrite, place::WriteRecord,
              what + (err != 0 ? std::string(": ") + std::strerror(err) + "." : ".")));
}
