// PLACEHOLDER until the Windows crash path is written.
#include "signals/crash_cleanup.h"

void InstallCrashHandlers() {}
void SetCrashRestore(void (*)()) {}
void NoteHiddenFile(const wchar_t*) {}
void ForgetHiddenFile() {}
