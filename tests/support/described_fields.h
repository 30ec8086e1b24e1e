// DescribeFields (record_bytes.h) of the fields the program holds, for
// the tests that look at a table or an import's records.
#pragma once

#include <string>

#include "support/record_bytes.h"
#include "userfile/user_record.h"

inline std::string DescribeFields(const UserFields& f) {
  return DescribeFields(f.Name.View(), f.TimesPlayed, f.HighScore, f.NextQuestion,
                        f.LastPlayed.View(), f.Cumulative);
}
