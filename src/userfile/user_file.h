// Loading the user file QUIZMAR.USR into the user table, and writing the
// table back. Every file operation is checked as soon as it returns; the
// first failure ends the function and is returned for the failure path.
#pragma once

#include "userfile/io_result.h"

constexpr const char* UserFileName = "QUIZMAR.USR";

// Reads every record of QUIZMAR.USR in the current folder into slots 1 to
// RecordCount and clears their Deleted marks. The file must be writable.
IoResult LoadUserFile();

// Replaces the file's records with those of the unmarked slots, in slot
// order, and clears Modified. The old file stays whole if anything fails.
IoResult WriteUserTable();
