// Seeded random operator sessions on the real editor. Each run sends a long
// sequence of actions (function keys with random entries and answers, stray
// keys, editing keys, overlong lines) and keeps its own model of the table,
// the typed-line buffer and the file. The editor must end on the final Esc,
// and the file must then hold exactly what the model says: unchanged unless
// a write-back was confirmed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>

#include "pty/pty_terminal.h"
#include "support/number_model.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace {

// A record as the model holds it: its fields, and the editor's deleted mark.
struct ModelRecord {
  TestRecord fields;
  bool deleted = false;
};

// The line editor as the operator sees it: the buffer outlives each line.
struct ModelLineEditor {
  std::array<uint8_t, 128> buffer{};

  // The line that these editor bytes (ending in 13) produce.
  std::string Type(const std::vector<uint8_t>& bytes) {
    int length = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint8_t k = bytes[i];
      if (k == 0) {
        ++i;  // an extended key and its scan code do nothing
      } else if (k == 8 || k == 19) {
        if (length > 0) --length;
      } else if (k == 27 || k == 1) {
        length = 0;
      } else if (k == 4 || k == 6) {
        do {
          if (length >= 126 || buffer[length] < 32) break;
          ++length;
        } while (k == 6);
      } else if (k == 13) {
        buffer[length] = 13;
        buffer[length + 1] = 10;
        return std::string(buffer.begin(), buffer.begin() + length);
      } else if (k >= 32 && length < 126) {
        buffer[length++] = k;
      }
    }
    ADD_FAILURE() << "a line without Enter";
    return "";
  }
};

class Session {
 public:
  explicit Session(uint32_t seed) : random_(seed) {}

  std::vector<ModelRecord> records;
  std::vector<TestRecord> file;      // what QUIZMAR.USR holds
  std::string keys;                  // terminal bytes of the action being built
  std::vector<std::string> actions;  // terminal bytes, one string per action

  void MakeFile() {
    int count = Pick(1, 12);
    for (int i = 0; i < count; ++i) {
      // Drawn in a fixed order, so that a seed always gives the same file.
      std::string name = Text(Pick(0, 25)), date = Text(Pick(0, 8));
      auto timesPlayed = static_cast<int16_t>(Pick(-50, 500));
      auto highScore = static_cast<int16_t>(Pick(-50, 5000));
      auto nextQuestion = static_cast<int16_t>(Pick(0, 900));
      int32_t cumulative = Pick(-100000, 1000000);
      records.push_back({{name, timesPlayed, highScore, nextQuestion, date, cumulative}});
    }
    for (const auto& r : records) file.push_back(r.fields);
  }

  void AddActions(int count) {
    for (int i = 0; i < count; ++i) {
      AddAction();
      actions.push_back(std::move(keys));
      keys.clear();
    }
  }

  bool modified = false;
  bool everWritten = false;  // a write-back was confirmed

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  std::string Text(int length) {
    static const std::string letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz0123456789/.-'";
    std::string out;
    for (int i = 0; i < length; ++i) out += letters[Pick(0, letters.size() - 1)];
    return out;
  }

  // Terminal bytes and the editor bytes they become, for one typed line.
  void TypeLine(std::string text, std::vector<uint8_t>& editorBytes) {
    auto add = [&](const std::string& terminal, std::vector<uint8_t> editor) {
      keys += terminal;
      editorBytes.insert(editorBytes.end(), editor.begin(), editor.end());
    };
    for (char c : text) {
      // Editing keys between the characters now and then.
      if (Chance(12)) {
        switch (Pick(0, 9)) {
          case 0:
            add("\x7f", {8});
            break;
          case 1:
            add("\x13", {19});
            break;
          case 2:
            // Esc, with an Alt+x chord behind it: whatever comes next in
            // the same read, the first Esc is then taken alone.
            add("\x1b\x1bx", {27});
            break;
          case 3:
            add("\x01", {1});
            break;
          case 4:
            add("\x04", {4});
            break;
          case 5:
            add("\x06", {6});
            break;
          case 6:
            add("\x1a", {26});
            break;
          case 7:
            add("\t", {9});
            break;
          case 8:
            add("\x1b[15~", {0, 63});
            break;  // F5 does nothing here
          case 9:
            add("\x1b[A", {0, 72});
            break;
        }
      }
      add(std::string(1, c), {static_cast<uint8_t>(c)});
    }
    add("\r", {13});
  }

  std::string Line(std::vector<uint8_t>& editorBytes, std::string text) {
    TypeLine(std::move(text), editorBytes);
    return lineEditor_.Type(editorBytes);
  }

  std::string NumberText() {
    switch (Pick(0, 6)) {
      case 0:
        return std::to_string(Pick(0, 32767));
      case 1:
        return std::string(Pick(0, 4), ' ') + std::to_string(Pick(0, 99999));
      case 2:
        return (Chance(50) ? "-" : "+") + std::to_string(Pick(0, 2000));
      case 3:
        return "$" + std::string(Pick(0, 3), '0') + "7FfE"[Pick(0, 3)] + "0aF"[Pick(0, 2)];
      case 4:
        return std::to_string(Pick(0, 2147483647)) + (Chance(20) ? " " : "");
      case 5:
        return Text(Pick(0, 14));
      default:
        return std::string(Pick(10, 16), '0') + std::to_string(Pick(0, 9));
    }
  }

  // An answer line; true when it is a yes. An empty line takes a second one.
  bool Answer() {
    std::vector<uint8_t> bytes;
    std::string text;
    switch (Pick(0, 5)) {
      case 0:
        text = "y";
        break;
      case 1:
        text = "Yes";
        break;
      case 2:
        text = "n";
        break;
      case 3:
        text = "";
        break;
      case 4:
        text = " y";
        break;
      default:
        text = Text(Pick(0, 5));
        break;
    }
    std::string line = Line(bytes, text);
    if (line.empty()) {
      std::vector<uint8_t> second;
      Line(second, Text(Pick(0, 4)));
      return false;
    }
    return line[0] == 'y' || line[0] == 'Y';
  }

  ModelRecord& Current() { return records[current_ - 1]; }

  void WriteBack() {
    everWritten = true;
    file.clear();
    for (const auto& r : records)
      if (!r.deleted) file.push_back(r.fields);
    modified = false;
  }

  static std::string Upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
  }

  void EditText(int width, std::string TestRecord::*field, const char* fkey) {
    keys += fkey;
    std::vector<uint8_t> bytes;
    std::string line = Line(bytes, Text(Chance(10) ? Pick(20, 140) : Pick(0, width)));
    std::string entry = line.substr(0, width);
    if (entry.empty()) return;
    entry.resize(width, ' ');
    if (Answer()) {
      Current().fields.*field = Upper(entry);
      modified = true;
    }
  }

  template <typename Int>
  void EditNumber(Int TestRecord::*field, int64_t maximum, const char* fkey) {
    keys += fkey;
    std::vector<uint8_t> bytes;
    std::string text = NumberText();
    if (Chance(10)) text += Text(Pick(1, 130));
    std::string entry = Line(bytes, text).substr(0, 12);
    auto value = ModelTextToLong(entry);
    if (!value || *value < 0 || *value > maximum) return;
    if (Answer()) {
      Current().fields.*field = static_cast<Int>(*value);
      modified = true;
    }
  }

  void AddAction() {
    int count = static_cast<int>(records.size());
    switch (Pick(0, 13)) {
      case 0:
        keys += "\x1b[18~";
        current_ = std::min(current_ + 1, count);
        break;  // F7
      case 1:
        keys += "\x1b[19~";
        current_ = std::max(current_ - 1, 1);
        break;  // F8
      case 2:
        keys += "\x1b[20~";  // F9
        if (Answer()) {
          Current().deleted = !Current().deleted;
          modified = true;
        }
        break;
      case 3:
        keys += "\x1b[21~";  // F10
        if (Answer()) WriteBack();
        break;
      case 4:
        EditText(25, &TestRecord::name, "\x1bOP");
        break;  // F1
      case 5:
        EditText(8, &TestRecord::date, "\x1b[15~");
        break;  // F5
      case 6:
        EditNumber(&TestRecord::highScore, 32767, "\x1bOQ");
        break;  // F2
      case 7:
        EditNumber(&TestRecord::nextQuestion, 32767, "\x1bOR");
        break;  // F3
      case 8:
        EditNumber(&TestRecord::timesPlayed, 32767, "\x1bOS");
        break;  // F4
      case 9:
        EditNumber(&TestRecord::cumulative, 2147483647, "\x1b[17~");
        break;  // F6
      case 10:
        keys += Text(Pick(1, 3));
        break;  // stray keys do nothing
      case 11:
        keys += "\r";
        break;
      case 12:
        keys += std::vector<const char*>{"\x1b[A",    "\x1b[6~", "\x1b[23~",
                                         "\x1b[1;2P", "\x1b[H",  "\x1b[2~"}[Pick(0, 5)];
        break;
      default:  // Alt+7 and Alt+8 step like F7 and F8
        if (Chance(50)) {
          keys +=
              "\x1b"
              "7";
          current_ = std::min(current_ + 1, count);
        } else {
          keys +=
              "\x1b"
              "8";
          current_ = std::max(current_ - 1, 1);
        }
        break;
    }
  }

 public:
  int current_ = 1;  // the record on screen

 private:
  std::mt19937 random_;
  ModelLineEditor lineEditor_;
};

// One session of 80 actions from this seed, checked to its end.
void RunSession(uint32_t seed) {
  TempFolder folder;
  Session s(seed);
  s.MakeFile();
  WriteBytes("QUIZMAR.USR", FileBytes(s.file));
  auto original = ReadBytes("QUIZMAR.USR");
  s.AddActions(80);

  PtyOptions o;
  o.argv = {USREDIT_BINARY};
  o.folder = folder.Path();
  PtyTerminal t(o);
  ASSERT_TRUE(t.WaitForRowContaining(12, "Record #1 of")) << t.ScreenDump();
  // Whole actions in batches well below the terminal's input buffer, each
  // once the editor has read the one before, so that every batch goes in
  // one write and no key sequence is split with a pause inside it.
  std::string batch;
  for (size_t i = 0; i < s.actions.size(); ++i) {
    batch += s.actions[i];
    if (i + 1 < s.actions.size() && batch.size() + s.actions[i + 1].size() < 1024) continue;
    ASSERT_TRUE(t.WaitUntilInputRead()) << t.ScreenDump();
    t.Send(batch);
    batch.clear();
  }
  ASSERT_TRUE(t.WaitUntilInputRead()) << t.ScreenDump();
  ASSERT_TRUE(t.WaitForRowContaining(12, "Record #" + std::to_string(s.current_) + " of", 20000))
      << t.ScreenDump();
  // Esc, and Alt+x behind it, so that the answer sent next cannot make
  // an Alt chord of the Esc even if the editor reads both at once.
  t.Send("\x1b\x1bx");
  bool wroteAtExit = false;
  if (s.modified) {
    ASSERT_TRUE(t.WaitForRowContaining(22, "ReWrite .USR File  [y/N]")) << t.ScreenDump();
    wroteAtExit = seed % 2 == 0;
    t.Send(wroteAtExit ? "y\r" : "n\r");
  }
  ASSERT_EQ(t.WaitForExit(10000), 0) << t.ScreenDump();
  if (wroteAtExit) {
    s.file.clear();
    for (const auto& r : s.records)
      if (!r.deleted) s.file.push_back(r.fields);
  }
  auto now = ReadBytes("QUIZMAR.USR");
  EXPECT_EQ(DescribeRecords(now), DescribeRecords(s.file));
  if (!s.everWritten && !wroteAtExit) {
    EXPECT_EQ(now, original);  // byte for byte
  }
}

// Seeds 1 to 150, in runs of ten: each run is a test of its own, so that a
// test runner can spread them over the machine's processors.
constexpr uint32_t SeedsPerRun = 10;
constexpr uint32_t Runs = 15;

class RandomKeys : public testing::TestWithParam<uint32_t> {};

TEST_P(RandomKeys, SessionsEndCleanlyAndTheFileMatchesTheModel) {
  const uint32_t first = GetParam() * SeedsPerRun + 1;
  for (uint32_t seed = first; seed < first + SeedsPerRun; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RunSession(seed);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(SeedRuns, RandomKeys, testing::Range<uint32_t>(0, Runs),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                           const uint32_t first = info.param * SeedsPerRun + 1;
                           return "Seeds" + std::to_string(first) + "To" +
                                  std::to_string(first + SeedsPerRun - 1);
                         });

}  // namespace
