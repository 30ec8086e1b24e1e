// Reading month/day/year texts as days. Nothing here looks at the locale:
// the game writes its dates the one way.
#include "transfer/played_date.h"

namespace transfer {

namespace {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

std::optional<DayNumber> DayOf(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  return year * 10000 + month * 100 + day;
}

// The digits at the front of text, at least minDigits and at most
// maxDigits of them, taken off it.
std::optional<int> TakeNumber(std::string_view& text, size_t minDigits, size_t maxDigits) {
  size_t n = 0;
  int value = 0;
  while (n < text.size() && n < maxDigits && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + (text[n++] - '0');
  if (n < minDigits || (n < text.size() && text[n] >= '0' && text[n] <= '9')) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool TakeSeparator(std::string_view& text, char separator) {
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

std::string_view WithoutSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

int CenturyOf(int twoDigitYear) {
  return twoDigitYear <= 68 ? 2000 + twoDigitYear : 1900 + twoDigitYear;
}

// Month, day and year joined by "/", the year of minYear to maxYear digits.
std::optional<DayNumber> MonthDayYear(std::string_view text, size_t minYear, size_t maxYear) {
  std::optional<int> month = TakeNumber(text, 1, 2);
  if (!month || !TakeSeparator(text, '/')) return std::nullopt;
  std::optional<int> day = TakeNumber(text, 1, 2);
  if (!day || !TakeSeparator(text, '/')) return std::nullopt;
  size_t yearDigits = text.size();
  std::optional<int> year = TakeNumber(text, minYear, maxYear);
  if (!year || !text.empty()) return std::nullopt;
  return DayOf(yearDigits == 2 ? CenturyOf(*year) : *year, *month, *day);
}

}  // namespace

std::optional<DayNumber> ReadPlayedDate(std::string_view text) {
  return MonthDayYear(WithoutSpaces(text), 2, 2);
}

std::optional<DayNumber> ReadDateArgument(std::string_view text) {
  if (std::optional<DayNumber> written = MonthDayYear(text, 2, 2)) return written;
  if (std::optional<DayNumber> longYear = MonthDayYear(text, 4, 4)) return longYear;
  std::string_view rest = text;
  std::optional<int> year = TakeNumber(rest, 4, 4);
  if (!year || !TakeSeparator(rest, '-')) return std::nullopt;
  std::optional<int> month = TakeNumber(rest, 2, 2);
  if (!month || !TakeSeparator(rest, '-')) return std::nullopt;
  std::optional<int> day = TakeNumber(rest, 2, 2);
  if (!day || !rest.empty()) return std::nullopt;
  return DayOf(*year, *month, *day);
}

}  // namespace transfer
