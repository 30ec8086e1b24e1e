// Reading the options' values. Each function reads one text and knows
// nothing of the other options.
#include "editor/option_values.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace option_values {

using transfer::TransferFormat;

bool ParseFormat(const char* text, TransferFormat& format) {
  if (std::strcmp(text, "csv") == 0) {
    format = TransferFormat::Csv;
  } else if (std::strcmp(text, "json") == 0) {
    format = TransferFormat::Json;
  } else {
    return false;
  }
  return true;
}

bool FormatByExtension(std::string_view path, TransferFormat& format) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  // The last dot must come after the last slash, or it belongs to a folder: in "a.csv/users" the
  // dot is at 1 and the slash at 5, so there is no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return false;
  std::string extension;
  for (char c : path.substr(dot + 1))
    extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // ParseFormat compares exactly, hence the lowering; a path that ends in a dot gives an empty
  // extension and fails here.
  return ParseFormat(extension.c_str(), format);
}

bool ParseWholeNumber(const char* text, long long& number) {
  // strtoll leaves errno alone on success, so an older error would otherwise be taken for its own.
  errno = 0;
  char* end = nullptr;
  number = std::strtoll(text, &end, 10);
  // Refuses text without digits and anything after them, as in "12x"; number is overwritten even
  // then.
  return end != text && *end == '\0' && (errno == 0 || errno == ERANGE);
}

RecordTarget ParseRecordTarget(std::string_view text) {
  RecordTarget target;
  target.AsGiven = text;
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  target.All = lower == "all";
  return target;
}

bool ParseFieldChange(const char* text, FieldChange& change) {
  const char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  // Searching only past the colon splits "3:name=a=b" into "3", "name" and "a=b".
  const char* equals = std::strchr(colon + 1, '=');
  if (equals == nullptr) return false;
  change.AsGiven = text;
  change.Record = ParseRecordTarget(std::string_view(text, colon - text));
  change.FieldName.assign(colon + 1, equals);
  change.Value = equals + 1;
  return true;
}

}  // namespace option_values
