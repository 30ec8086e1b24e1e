// The crash path: a crash signal (SIGILL, SIGABRT, SIGBUS, SIGFPE or
// SIGSEGV, raised by a fault or sent by another program) cannot be let wait
// for a flag, so its handler itself gives the terminal back and removes the
// hidden file of a write-back under way, with async-signal-safe calls only,
// and then ends the process by that signal. What it needs is prepared in
// advance: the terminal registers its prepared give-back, and a write-back
// notes its hidden file's folder and name as it makes it.
#pragma once

// Installs the crash handlers once; each then ends the process as the
// signal's previous action would have.
void InstallCrashHandlers();

// The terminal's give-back on the crash path, async-signal-safe; null for
// none. Run first, before anything else is undone.
void SetCrashRestore(void (*restore)());

// A hidden file of the program's own that a crash must not leave behind.
// Each system's twin defines the form its file calls use: POSIX a name in
// an open folder (folder stays open while it is noted, the name is copied
// now), Windows a whole path, copied now.
void NoteHiddenFile(int folder, const char* name);
void NoteHiddenFile(const wchar_t* path);
// The hidden file is gone or has become the user file: nothing to remove.
void ForgetHiddenFile();
