// The wrapped file calls: each call that reaches the system goes through
// Hit, which counts it and decides whether it fails.
#include "support/faulty_file_calls.h"

#include <utility>

namespace {

// Owns the inner calls and borrows the plan. A counted call asks Hit before it touches inner_, and
// a fault returns at once, so the system sees nothing of it; WriteAt and Close are the exceptions.
// Fault codes are taken from inner_ itself, so the code under test classifies them like real ones.
// With a null plan, Hit, Shown and Dead let everything through, and only Pause and Now differ from
// the inner calls.
class FaultyCalls final : public FileCalls {
 public:
  FaultyCalls(std::unique_ptr<FileCalls> inner, FaultPlan* plan)
      : inner_(std::move(inner)), plan_(plan) {}

  int OpenAsNamed(const std::string& path, OpenFor access, FileId& file) override {
    if (Fault f = Hit("OpenAsNamed"); f != Fault::None) return Code(f);
    return inner_->OpenAsNamed(path, access, file);
  }
  int ResolveFolder(const std::string& path, FileId opened, FolderRef& folder,
                    std::string& name) override {
    if (Fault f = Hit("ResolveFolder"); f != Fault::None) return Code(f);
    return inner_->ResolveFolder(path, opened, folder, name);
  }
  int OpenFolderOf(const std::string& path, FolderRef& folder) override {
    if (Fault f = Hit("OpenFolderOf"); f != Fault::None) return Code(f);
    return inner_->OpenFolderOf(path, folder);
  }
  // Takes no number in the plan, so calling it shifts no FailCall, and it still answers after a
  // kill.
  bool FolderIsGone(const std::string& path) override { return inner_->FolderIsGone(path); }
  bool FolderStillThere(const FolderRef& folder) override {
    // A bool has no room for a code: a fault reads as a folder that is no longer there.
    if (Hit("FolderStillThere") != Fault::None) return false;
    return inner_->FolderStillThere(folder);
  }
  void CloseFolder(FolderRef& folder) override { inner_->CloseFolder(folder); }
  int Status(FileId file, FileStatus& status) override {
    if (Fault f = Hit("Status"); f != Fault::None) return Code(f);
    return Shown(inner_->Status(file, status), status);
  }
  int StatusInFolder(const FolderRef& folder, const std::string& name,
                     FileStatus& status) override {
    if (Fault f = Hit("StatusInFolder"); f != Fault::None) return Code(f);
    return Shown(inner_->StatusInFolder(folder, name, status), status);
  }
  int OpenInFolder(const FolderRef& folder, const std::string& name, OpenFor access,
                   FileId& file) override {
    if (Fault f = Hit("OpenInFolder"); f != Fault::None) return Code(f);
    return inner_->OpenInFolder(folder, name, access, file);
  }
  int ReadAt(FileId file, uint8_t* into, size_t size, long long offset, size_t& moved) override {
    // Cleared before Hit, so that a fault leaves 0 here and not a stale count from the caller.
    moved = 0;
    if (Fault f = Hit("ReadAt"); f != Fault::None) return Code(f);
    return inner_->ReadAt(file, into, size, offset, moved);
  }
  int WriteAt(FileId file, const uint8_t* data, size_t size, long long offset,
              size_t& moved) override {
    moved = 0;
    // With NoSpace and a size of 10, 5 bytes are written and moved says so, yet the answer is
    // still the no-space code. A block of 1 byte, or another kind of fault, writes nothing.
    if (Fault f = Hit("WriteAt"); f != Fault::None) {
      // A full disk takes part of the block first.
      if (f == Fault::NoSpace && size > 1) inner_->WriteAt(file, data, size / 2, offset, moved);
      return Code(f);
    }
    return inner_->WriteAt(file, data, size, offset, moved);
  }
  int SetSize(FileId file, long long size) override {
    if (Fault f = Hit("SetSize"); f != Fault::None) return Code(f);
    return inner_->SetSize(file, size);
  }
  int Flush(FileId file) override {
    if (Fault f = Hit("Flush"); f != Fault::None) return Code(f);
    return inner_->Flush(file);
  }
  int Close(FileId file) override {
    // The file is closed whatever the answer, as a failed close still
    // closes, and as a dead program's files are.
    int code = inner_->Close(file);
    // Hit comes after the inner close here, so a fault replaces only the answer. For the same
    // reason the other writer of Fault::Changed runs after the close, while in the other counted
    // calls it runs before the inner call.
    if (Fault f = Hit("Close"); f != Fault::None) return Code(f);
    return code;
  }
  LockResult TryLock(FileId file, LockKind kind) override {
    // Whatever the fault, NoSpace and Killed included, the caller is told that the lock is held
    // elsewhere.
    if (Fault f = Hit("TryLock"); f != Fault::None) return LockResult::HeldElsewhere;
    return inner_->TryLock(file, kind);
  }
  void Unlock(FileId file) override {
    // Not counted, as there is no answer to fail with. After a kill it is skipped, since a dead
    // program runs no unlocking of its own.
    if (!Dead()) inner_->Unlock(file);
  }
  int CreateExclusive(const FolderRef& folder, const std::string& name, bool onlyTheUser,
                      FileId& file) override {
    if (Fault f = Hit("CreateExclusive"); f != Fault::None) return Code(f);
    return inner_->CreateExclusive(folder, name, onlyTheUser, file);
  }
  bool TakeIdentity(const FolderRef& folder, const std::string& oldName, FileId old,
                    const FileStatus& oldStatus, const std::string& newName,
                    FileId fresh) override {
    if (Hit("TakeIdentity") != Fault::None) return false;
    return inner_->TakeIdentity(folder, oldName, old, oldStatus, newName, fresh);
  }
  int TakeRememberedIdentity(FileId fresh, const FileStatus& remembered) override {
    if (Fault f = Hit("TakeRememberedIdentity"); f != Fault::None) return Code(f);
    return inner_->TakeRememberedIdentity(fresh, remembered);
  }
  int TakeNewFileAccess(FileId fresh) override {
    if (Fault f = Hit("TakeNewFileAccess"); f != Fault::None) return Code(f);
    return inner_->TakeNewFileAccess(fresh);
  }
  int TakeNoWiderAccess(FileId original, const FileStatus& status, const FolderRef& folder,
                        const std::string& copyName, FileId copy) override {
    if (Fault f = Hit("TakeNoWiderAccess"); f != Fault::None) return Code(f);
    return inner_->TakeNoWiderAccess(original, status, folder, copyName, copy);
  }
  int RenameOver(const FolderRef& folder, const std::string& from, const std::string& to) override {
    if (Fault f = Hit("RenameOver"); f != Fault::None) return Code(f);
    return inner_->RenameOver(folder, from, to);
  }
  int PlaceIfAbsent(const FolderRef& folder, const std::string& from,
                    const std::string& to) override {
    if (Fault f = Hit("PlaceIfAbsent"); f != Fault::None) return Code(f);
    return inner_->PlaceIfAbsent(folder, from, to);
  }
  int Remove(const FolderRef& folder, const std::string& name) override {
    if (Fault f = Hit("Remove"); f != Fault::None) return Code(f);
    return inner_->Remove(folder, name);
  }
  int ListNames(const FolderRef& folder, const std::string& prefix,
                std::vector<std::string>& names) override {
    if (Fault f = Hit("ListNames"); f != Fault::None) return Code(f);
    return inner_->ListNames(folder, prefix, names);
  }
  int FlushFolder(const FolderRef& folder) override {
    if (Fault f = Hit("FlushFolder"); f != Fault::None) return Code(f);
    return inner_->FlushFolder(folder);
  }
  // Neither counted nor failed, so it reaches the system even after a kill.
  bool OpenOtherFolder(int index, FolderRef& folder) override {
    return inner_->OpenOtherFolder(index, folder);
  }
  // Returns at once and adds the pause to the clock in nanoseconds: 50 ms adds 50,000,000. The
  // cast comes before the product because 3000 ms already gives 3,000,000,000, too much for a
  // 32-bit int.
  void Pause(int ms) override { waited_ += static_cast<long long>(ms) * 1000000; }
  uint64_t Unpredictable() override { return inner_->Unpredictable(); }
  // Real time plus the pauses so far, so a loop that pauses until a deadline still reaches it.
  long long Now() override { return inner_->Now() + waited_; }
  void NoteHiddenFile(const FolderRef& folder, const std::string& name) override {
    // After a kill no further hidden file is noted, while ForgetHiddenFile goes through
    // regardless.
    if (!Dead()) inner_->NoteHiddenFile(folder, name);
  }
  void ForgetHiddenFile() override { inner_->ForgetHiddenFile(); }
  // From here on, questions about codes go uncounted to the same inner_ that supplied the injected
  // codes, so both sides agree on what a code means.
  bool Interrupted(int code) override { return inner_->Interrupted(code); }
  bool Missing(int code) override { return inner_->Missing(code); }
  bool Exists(int code) override { return inner_->Exists(code); }
  bool HeldElsewhere(int code) override { return inner_->HeldElsewhere(code); }
  bool Refused(int code) override { return inner_->Refused(code); }
  bool ReadOnlyPlace(int code) override { return inner_->ReadOnlyPlace(code); }
  int HeldCode() override { return inner_->HeldCode(); }
  const char* HoldingWays() override { return inner_->HoldingWays(); }
  int NoSpaceCode() override { return inner_->NoSpaceCode(); }
  int ErrorNumber(int code, FileOperation operation) override {
    return inner_->ErrorNumber(code, operation);
  }
  std::string Words(int code) override { return inner_->Words(code); }
  bool SameName(const std::string& a, const std::string& b) override {
    return inner_->SameName(a, b);
  }
  std::string PathInWords(const FolderRef& folder, const std::string& name) override {
    return inner_->PathInWords(folder, name);
  }
  size_t NameMax() override { return inner_->NameMax(); }

 private:
  // Counts the call; the fault it meets, if it is the one the plan names.
  // A change by another writer is made here and the call then goes ahead.
  Fault Hit(const char* call) {
    if (plan_ == nullptr) return Fault::None;
    // The count lives in the plan, not in this object, so it runs on through every wrapper made
    // under one plan until Arm resets it. The first call is 1.
    int number = ++plan_->CallsMade;
    plan_->Trace += std::to_string(number) + ":" + call + " ";
    // A kill lasts: with FailCall 3, calls 1 and 2 pass, and 3, 4 and later ones are all killed.
    // The test for an empty HitCall keeps the name of call 3 when the later ones arrive.
    if (plan_->Kind == Fault::Killed && number >= plan_->FailCall) {
      if (plan_->HitCall.empty()) plan_->HitCall = call;
      return Fault::Killed;
    }
    // The other kinds hit one call alone: with FailCall 4, call 5 passes again. Numbers start at
    // 1, so a FailCall of 0 matches none of them.
    if (plan_->Kind == Fault::None || number != plan_->FailCall) return Fault::None;
    plan_->HitCall = call;
    if (plan_->Kind == Fault::Changed) {
      // Calling an empty std::function would throw, hence the test. Returning None afterwards lets
      // the real call meet the changed file.
      if (plan_->OtherWriter) plan_->OtherWriter();
      return Fault::None;
    }
    return plan_->Kind;
  }

  // A status as the plan's file system shows it.
  int Shown(int code, FileStatus& status) const {
    // Only a successful status is altered. Two statuses then agree in both times, so a change has
    // to show in some other field.
    if (code == 0 && plan_ != nullptr && plan_->HideTimes) status.ModTime = status.ChangeTime = 0;
    return code;
  }

  // The test for a kill without counting a call, for methods that take no number. With FailCall 3
  // it is false after two counted calls and true from the third on.
  bool Dead() const {
    return plan_ != nullptr && plan_->Kind == Fault::Killed && plan_->FailCall > 0 &&
           plan_->CallsMade >= plan_->FailCall;
  }

  // Killed gets the no-space code too. None and Changed do not arrive here, as Hit turns Changed
  // into None and callers ask for a code only on a fault.
  int Code(Fault fault) {
    return fault == Fault::HeldElsewhere ? inner_->HeldCode() : inner_->NoSpaceCode();
  }

  std::unique_ptr<FileCalls> inner_;
  // Not owned; null means no plan, and so no counting and no faults.
  FaultPlan* plan_;
  // Nanoseconds of skipped pauses. Each wrapper starts again at 0, so its clock begins at the
  // inner one's time.
  long long waited_ = 0;
};

}  // namespace

// The maker holds a reference to the plan, and each use of it makes a new wrapper over new system
// calls. Changes to the plan therefore reach wrappers that already exist.
FileCallsMaker FaultyFileCalls(FaultPlan& plan) {
  return [&plan](const StopControl& stop) -> std::unique_ptr<FileCalls> {
    return std::make_unique<FaultyCalls>(MakeSystemFileCalls(stop), &plan);
  };
}

FileCallsMaker InstantPauseFileCalls() {
  return [](const StopControl& stop) -> std::unique_ptr<FileCalls> {
    return std::make_unique<FaultyCalls>(MakeSystemFileCalls(stop), nullptr);
  };
}
