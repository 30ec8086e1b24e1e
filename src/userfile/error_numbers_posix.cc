/*
 * Turns an errno value into a run-time error number; the operation matters only for full-disk,
 * quota, file-size and I/O errors.
 */
#include <cerrno>

#include "userfile/error_numbers.h"

int ErrorNumberForErrno(int err, FileOperation operation) {
  using namespace error_number;
  // A code not listed keeps just its low 8 bits, so 0 stays 0 and 300 would give 44.
  switch (err) {
    case ENOENT:
      return FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return PathNotFound;
    case EMFILE:
    case ENFILE:
      return TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return AccessDenied;
    case EROFS:
      return WriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return operation == FileOperation::Read ? ShortRead : ShortWrite;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return DriveNotReady;
    case EIO:
      return operation == FileOperation::Read ? DataError : GeneralFailure;
    default:
      return err & 0xFF;
  }
}
