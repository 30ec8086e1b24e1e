// Last-played dates as dates. The file keeps the date as free text of up to
// 8 characters; a text that reads as month/day/two-digit year is a date,
// with years 00 to 68 taken as 2000 to 2068 and 69 to 99 as 1969 to 1999,
// as strptime's %y takes them. Every other text is no date.
#pragma once

#include <optional>
#include <string_view>

namespace transfer {

// A day as one number that orders as the days do: year * 10000 + month *
// 100 + day.
using DayNumber = int;

// The date a last-played text reads as: one or two digits of month, one or
// two of day and two of year, joined by "/", with spaces before or after
// (an edited date is padded with spaces); the day must exist in that month
// and year (2/29/92, not 2/29/93).
std::optional<DayNumber> ReadPlayedDate(std::string_view text);

// A date given on the command line: as the file writes it (12/24/93), or
// with a four-digit year (12/24/1993, 1993-12-24).
std::optional<DayNumber> ReadDateArgument(std::string_view text);

}  // namespace transfer
