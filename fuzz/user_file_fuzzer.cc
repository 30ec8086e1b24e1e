// Any bytes as QUIZMAR.USR. The load never crashes; a file it refuses is
// refused with the right number; what it loads decodes and writes back to
// the same significant bytes, without the records marked deleted.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/faulty_file_calls.h"
#include "support/record_bytes.h"
#include "userfile/error_numbers.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
  }
}

const bool InScratchFolder = [] {
  // On a memory file system the flushes of every write-back cost little.
  for (const char* base : {"/dev/shm", "/tmp"}) {
    std::string pattern = std::string(base) + "/usredit-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr && chdir(pattern.c_str()) == 0) {
      static std::string folder = pattern;
      std::atexit([] {
        std::remove((folder + "/" + UserFileName).c_str());
        rmdir(folder.c_str());
      });
      return true;
    }
  }
  return false;
}();

std::vector<unsigned char> ReadFile() {
  std::vector<unsigned char> out;
  if (std::FILE* f = std::fopen(UserFileName, "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Require(InScratchFolder, "no scratch folder");
  std::FILE* f = std::fopen(UserFileName, "wb");
  Require(f != nullptr, "cannot write the input file");
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);

  // A file and a table of its own for each input, as a run of the program
  // has. Each input is a file written a moment ago, which the load watches
  // for a tenth of a second before it believes it: with instant pauses that
  // costs no time, and the fuzzer runs thousands of inputs a second, not ten.
  UserFile file(UserFileName, false, nullptr, InstantPauseFileCalls());
  UserTable table;
  IoResult loaded = LoadUserFile(file, table).Failure;
  if (loaded.Failed()) {
    if (size < 45) {
      Require(loaded.ErrorNumber == error_number::ShortRead, "a short file is not error 100");
    } else {
      Require(size / 45 > MaxUsers && loaded.ErrorNumber == error_number::TooManyRecords,
              "a loadable file was refused");
    }
    return 0;
  }
  Require(table.RecordCount == static_cast<int>(size / 45), "wrong record count");

  // Mark records by the bits of their first byte, then write back.
  std::vector<unsigned char> kept;
  for (int slot = 1; slot <= table.RecordCount; ++slot) {
    const uint8_t* record = data + 45 * (slot - 1);
    table[slot].Deleted = (record[44] & 1) ? 1 : 0;
    if (!table[slot].Deleted) kept.insert(kept.end(), record, record + 45);
  }
  Require(
      WriteUserTable(file, table, WriteBackMode::CompareFirst).Outcome == WriteBackOutcome::Written,
      "the write-back failed");
  Require(DescribeRecords(ReadFile()) == DescribeRecords(kept),
          "the write-back changed significant bytes");
  return 0;
}
