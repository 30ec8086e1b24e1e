// A file's identity on Windows: what a new file must be given to take the
// old one's place, and the access a copy of it may have.
#pragma once

#include <windows.h>

#include <string>

// Gives the new file the old one's access list (the entries set on the file
// itself; those it inherits come from the folder, as they did for the old
// one) and its attributes. False, with nothing to undo but the new file,
// when the old file has another owner than the new one, data streams of its
// own, or an access list that cannot be read or given.
bool TakeOverIdentity(HANDLE old, const std::wstring& oldPath, const std::wstring& freshPath);

// Gives the copy the file's access list as it is now, kept from any the
// folder hands down: 0, or the Windows error code. A file system that keeps
// no access lists has none to give.
DWORD GiveNoWiderAccess(HANDLE old, const std::wstring& copy);
