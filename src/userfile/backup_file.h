// The backup that --backup keeps: before a write-back replaces the user
// file, the old file's bytes go to FILE with its extension replaced by .BAK
// (QUIZMAR.USR gives QUIZMAR.BAK), replacing an older backup.
#pragma once

#include <string>
#include <string_view>

// The backup's path for a user file path: the extension of its last
// component replaced by ".BAK", or ".BAK" added where it has none.
std::string BackupPathFor(std::string_view userFilePath);
