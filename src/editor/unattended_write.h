// The end of the modes that change the file without an operator to ask
// (--import, --set, --delete): the editor's own write-back, which compares
// the file with what was loaded under its lock, where a file that another
// program changed or holds since the load is left to that program; or the
// dry run, which writes nothing.
#pragma once

#include <string>
#include <string_view>

#include "editor/run_end.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

// Writes the table back, waiting for a lock held elsewhere as the editor
// does. Ends the run with status 202 and a sentence when the file changed
// meanwhile (while, as in "changed on disk while the import read it") or
// stays locked; with the failure when the write-back failed. Once written,
// says what the write-back kept and dropped: the backup, and the
// trailingBytes that the file held after its last whole record.
MaybeEnd WriteBackUnattended(UserFile& file, UserTable& table, int trailingBytes,
                             std::string_view whileDoing);

// The end of a dry run: the change listing on standard output and a
// sentence that nothing was written to the file at path.
RunEnd EndDryRun(const std::string& listing, const std::string& path);
