// The six values of a record under the fixed names the export writes and
// the import reads, in the record screen's order.
#pragma once

#include <array>
#include <string_view>

namespace transfer {

enum class TransferFormat { Csv, Json };

namespace field {
constexpr std::string_view Name = "Name";
constexpr std::string_view LastPlayed = "LastPlayed";
constexpr std::string_view HighScore = "HighScore";
constexpr std::string_view Cumulative = "Cumulative";
constexpr std::string_view TimesPlayed = "TimesPlayed";
constexpr std::string_view NextQuestion = "NextQuestion";
}  // namespace field

constexpr std::array<std::string_view, 6> FieldNames = {
    field::Name,       field::LastPlayed,  field::HighScore,
    field::Cumulative, field::TimesPlayed, field::NextQuestion,
};

}  // namespace transfer
