// The JSON import as the parser reads it (nlohmann's SAX interface), from
// the text as it arrives (json_input.h): no document is built, so a value is
// never held longer than its record, and a third level of nesting stops the
// parse before anything is built from it. A record's values are kept only
// until its object closes.
#include "transfer/json_import.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "transfer/import_checks.h"
#include "transfer/json_input.h"
#include "userfile/record_fields.h"

namespace transfer {

namespace {

using Json = nlohmann::json;

// The array of records and the records in it; no value holds more.
constexpr size_t RecordDepth = 2;

// A value of a record as read, until the record is checked.
struct JsonValue {
  enum class Kind { Text, Integer, TooLarge, Other };
  Kind Type = Kind::Other;
  std::string Text;  // a text's characters; otherwise the value as a fault shows it
  long long Number = 0;
};

// The library's sentence for a syntax fault, without its "[json.exception...] "
// tag, and with at most the start of a long token it quotes.
std::string ParseFaultSentence(const std::string& what) {
  size_t tag = what.find("] ");
  std::string sentence = tag == std::string::npos ? what : what.substr(tag + 2);
  const std::string lastRead = "last read: '";
  size_t from = sentence.find(lastRead);
  size_t to = sentence.rfind('\'');
  if (from != std::string::npos && to != std::string::npos && to >= from + lastRead.size()) {
    from += lastRead.size();
    sentence.replace(from, to - from, Quoted(std::string_view(sentence).substr(from, to - from)));
  }
  return sentence;
}

class RecordReader {
 public:
  RecordReader(ImportOutcome& outcome, int maxRecords, const JsonInput& input)
      : outcome_(outcome), faults_(outcome), maxRecords_(maxRecords), input_(input) {}

  // The records were read to the end of the array, without a fault that
  // stopped the parse: the count can be checked.
  bool ReadToTheEnd() const { return !stopped_; }
  size_t Count() const { return count_; }

  // The parser's events; false stops the parse.
  bool null() { return Scalar({JsonValue::Kind::Other, "null"}); }
  bool boolean(bool value) { return Scalar({JsonValue::Kind::Other, value ? "true" : "false"}); }
  bool number_integer(Json::number_integer_t value) {
    return Scalar({JsonValue::Kind::Integer, "", static_cast<long long>(value)});
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    if (value > static_cast<uint64_t>(std::numeric_limits<long long>::max()))
      return Scalar({JsonValue::Kind::TooLarge, std::to_string(value)});
    return Scalar({JsonValue::Kind::Integer, "", static_cast<long long>(value)});
  }
  bool number_float(Json::number_float_t, const std::string& asWritten) {
    return Scalar({JsonValue::Kind::Other, Quoted(asWritten)});
  }
  bool string(std::string& value) { return Scalar({JsonValue::Kind::Text, std::move(value)}); }
  bool binary(Json::binary_t&) { return Scalar({JsonValue::Kind::Other, "binary"}); }
  bool start_object(size_t) { return Open(true); }
  bool end_object() { return Close(); }
  bool start_array(size_t) { return Open(false); }
  bool end_array() { return Close(); }
  bool key(std::string& name);
  bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception& e) {
    faults_.Add("it is not valid JSON: " + input_.AsInText(ParseFaultSentence(e.what()), position) +
                ".");
    stopped_ = true;
    return false;
  }

 private:
  bool Scalar(JsonValue&& value);
  bool Open(bool object);
  bool Close();
  bool Stop(const std::string& sentence);
  RecordFaults Faults() { return RecordFaults(faults_, "index", count_ - 1); }
  // The last key, as a fault quotes it. A field's name is short and plain:
  // quoted, it stays as it is.
  std::string KeyShown() const {
    return field_ ? std::string(RecordFields[*field_].ColumnName) : otherKey_;
  }
  void CheckRecord();

  ImportOutcome& outcome_;
  FaultList faults_;
  int maxRecords_;
  const JsonInput& input_;
  size_t depth_ = 0;
  size_t count_ = 0;       // elements of the array begun so far
  bool inRecord_ = false;  // depth 2 is an object, not a wrong element
  bool stopped_ = false;
  std::optional<size_t> field_;  // the field the last key named; none for another key
  std::string otherKey_;         // the last key that names no field, as a fault quotes it
  std::array<std::optional<JsonValue>, RecordFields.size()> values_;
  // A field given more than once is one fault, however often it repeats.
  std::array<bool, RecordFields.size()> repeated_{};
};

bool RecordReader::Stop(const std::string& sentence) {
  faults_.Add(sentence);
  stopped_ = true;
  return false;
}

bool RecordReader::Open(bool object) {
  if (depth_ == 0) {
    if (object) return Stop("it must be a JSON array of records, [ {...}, ... ].");
    depth_ = 1;
    return true;
  }
  if (depth_ == 1) {
    ++count_;
    inRecord_ = object;
    if (object) {
      values_.fill(std::nullopt);
      repeated_.fill(false);
      field_.reset();
    } else {
      Faults().Add("it is not an object with the six fields.");
    }
    depth_ = 2;
    return true;
  }
  // Deeper than any record needs: stopped before anything is built from it.
  std::string key = inRecord_ ? KeyShown() : "";
  std::string what =
      inRecord_ ? "\"" + key + "\" holds an array or object" : "it holds an array or object";
  return Stop("index " + std::to_string(count_ - 1) + ": " + what +
              "; a record holds only texts and numbers. The rest of the file was not read.");
}

bool RecordReader::Close() {
  if (depth_ == RecordDepth && inRecord_) CheckRecord();
  --depth_;
  return true;
}

bool RecordReader::key(std::string& name) {
  field_.reset();
  for (size_t f = 0; f < RecordFields.size() && !field_; ++f)
    if (RecordFields[f].ColumnName == name) field_ = f;
  if (!field_) {
    otherKey_ = Quoted(name);
    Faults().Add("\"" + otherKey_ + "\" is not one of the six fields.");
  } else if (values_[*field_] && !repeated_[*field_]) {
    repeated_[*field_] = true;
    Faults().Add(std::string(RecordFields[*field_].ColumnName) + " is given twice.");
  }
  return true;
}

bool RecordReader::Scalar(JsonValue&& value) {
  if (depth_ == 0) return Stop("it must be a JSON array of records, [ {...}, ... ].");
  if (depth_ == 1) {
    ++count_;
    Faults().Add("it is not an object with the six fields.");
    return true;
  }
  // A value in a record: kept for its field. A second one for the same
  // field is a fault already; the first stays.
  if (inRecord_ && field_ && !values_[*field_]) values_[*field_] = std::move(value);
  return true;
}

void RecordReader::CheckRecord() {
  RecordFaults faults = Faults();
  bool complete = true;
  for (size_t f = 0; f < RecordFields.size(); ++f) {
    if (!values_[f]) {
      faults.Add("it has no " + std::string(RecordFields[f].ColumnName) + ".");
      complete = false;
    }
  }
  if (!complete) return;
  UserFields record;
  for (size_t f = 0; f < RecordFields.size(); ++f) {
    const FieldDescription& field = RecordFields[f];
    const JsonValue& value = *values_[f];
    auto name = [&field] { return std::string(field.ColumnName); };  // for a fault only
    if (field.Kind == FieldKind::Text) {
      if (value.Type == JsonValue::Kind::Text) {
        TakeText(field, value.Text, record, faults);
      } else {
        faults.Add(name() + " is not a text in quotes.");
      }
    } else if (value.Type == JsonValue::Kind::Integer) {
      TakeNumber(field, value.Number, record, faults);
    } else if (value.Type == JsonValue::Kind::TooLarge) {
      faults.Add(name() + " " + value.Text + " is far outside its range.");
    } else {
      std::string shown =
          value.Type == JsonValue::Kind::Text
              ? Json(Quoted(value.Text)).dump(-1, ' ', false, Json::error_handler_t::replace)
              : value.Text;
      faults.Add(name() + " " + shown + " is not a whole number.");
    }
  }
  KeepRecord(outcome_, record, maxRecords_);
}

}  // namespace

void ImportJson(ImportText& text, int maxRecords, ImportOutcome& outcome) {
  JsonInput input(text);
  RecordReader reader(outcome, maxRecords, input);
  Json::sax_parse(input.begin(), input.end(), &reader);
  FaultList faults(outcome);
  if (reader.ReadToTheEnd()) CheckCount(reader.Count(), maxRecords, faults);
}

}  // namespace transfer
