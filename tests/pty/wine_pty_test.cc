// The Windows build under Wine, side by side with this system's build: the
// same user file, the same keys sent to each in a pseudo-terminal of its
// own, and the same screen and the same file bytes expected of both.
//
// Run by the Windows build's tests, which name the program and Wine in the
// environment: USREDIT_EXE (usredit.exe), WINE_RUN (tools/wine-run) and
// WINE_PREFIX (the prefix it runs in).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pty/pty_terminal.h"
#include "pty/screen_expectations.h"
#include "support/players.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Wine starts slowly the first time in a prefix.
constexpr int StartMs = 60000;
constexpr int StepMs = 15000;

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// One build in its own folder and pseudo-terminal.
struct BuildRun {
  fs::path folder;
  std::unique_ptr<PtyTerminal> terminal;
};

class WinePty : public ::testing::Test {
 protected:
  void SetUp() override {
    exe_ = Setting("USREDIT_EXE");
    wineRun_ = Setting("WINE_RUN");
    prefix_ = Setting("WINE_PREFIX");
    if (exe_.empty() || wineRun_.empty() || prefix_.empty())
      GTEST_FAIL() << "USREDIT_EXE, WINE_RUN and WINE_PREFIX name the Windows build";
    linux_.folder = folder_.Path() / "linux";
    windows_.folder = folder_.Path() / "windows";
    fs::create_directory(linux_.folder);
    fs::create_directory(windows_.folder);
  }

  void Given(const std::vector<TestRecord>& players) {
    for (BuildRun* run : {&linux_, &windows_})
      WriteBytes(run->folder / "QUIZMAR.USR", FileBytes(players));
  }

  void StartBoth() {
    PtyOptions o;
    o.folder = linux_.folder.string();
    o.argv = {USREDIT_BINARY};
    linux_.terminal = std::make_unique<PtyTerminal>(o);
    windows_.terminal = StartWindows(windows_.folder);
  }

  std::unique_ptr<PtyTerminal> StartWindows(const fs::path& folder) {
    PtyOptions o;
    o.folder = folder.string();
    o.argv = {wineRun_, prefix_, exe_};
    o.environment = {{"WINEDEBUG", "-all"}};
    return std::make_unique<PtyTerminal>(o);
  }

  // Waits until both screens satisfy the condition.
  void WaitBoth(const std::function<bool(PtyTerminal&)>& condition, int timeoutMs = StepMs) {
    for (BuildRun* run : {&linux_, &windows_}) {
      PtyTerminal& t = *run->terminal;
      ASSERT_TRUE(t.WaitFor([&] { return condition(t); }, timeoutMs))
          << (run == &linux_ ? "this system's build" : "the Windows build") << "\n"
          << t.ScreenDump();
    }
  }

  void WaitBothForRow(int row, const std::string& text, int timeoutMs = StepMs) {
    WaitBoth([&](PtyTerminal& t) { return t.RowText(row).find(text) != std::string::npos; },
             timeoutMs);
  }

  void Both(const std::function<void(PtyTerminal&)>& keys) {
    keys(*linux_.terminal);
    keys(*windows_.terminal);
  }

  // A cell as the operator sees it: a blank is a blank whether erased or
  // written, in whatever foreground colour. Wine's console writes black as
  // the terminal's default background and light grey as its default
  // foreground, where this system's build names them.
  static VisibleCell Seen(VisibleCell cell, bool underWine) {
    if (cell.glyph.empty()) cell.glyph = " ";
    if (underWine && cell.bg == -1) cell.bg = 0;
    if (underWine && cell.fg == -1) cell.fg = 7;
    if (cell.glyph == " ") cell.fg = -1;
    return cell;
  }

  static int Differences(const PtyTerminal& a, const PtyTerminal& b, std::string* first = nullptr) {
    int differences = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        VisibleCell x = Seen(a.Cell(column, row), false);
        VisibleCell y = Seen(b.Cell(column, row), true);
        if (x.glyph == y.glyph && x.fg == y.fg && x.bg == y.bg) continue;
        if (++differences <= 5 && first != nullptr) {
          *first += "column " + std::to_string(column) + " row " + std::to_string(row) +
                    ": this system's build shows '" + x.glyph + "' " + std::to_string(x.fg) + "/" +
                    std::to_string(x.bg) + ", the Windows build '" + y.glyph + "' " +
                    std::to_string(y.fg) + "/" + std::to_string(y.bg) + "\n";
        }
      }
    }
    return differences;
  }

  // Every cell of the 80 x 25 screen: the same character in the same
  // colours, once both have drawn all they will. The cursor is left out:
  // Wine moves it where it draws.
  void ExpectSameScreens(const std::string& after) {
    PtyTerminal& a = *linux_.terminal;
    PtyTerminal& b = *windows_.terminal;
    a.WaitUntilInputRead(StepMs);
    b.WaitFor([&] { return Differences(a, b) == 0; }, StepMs);
    std::string first;
    int differences = Differences(a, b, &first);
    EXPECT_EQ(differences, 0) << "after " << after << ":\n"
                              << first << "this system's build:\n"
                              << a.ScreenDump() << "\nthe Windows build:\n"
                              << b.ScreenDump();
  }

  void AnswerBoth(const std::string& question, const std::string& answer) {
    WaitBothForRow(22, question);
    Both([&](PtyTerminal& t) { t.SendLine(answer); });
    WaitBoth([&](PtyTerminal& t) { return t.RowText(22).find(question) == std::string::npos; });
  }

  std::vector<unsigned char> FileOf(const BuildRun& run) {
    return ReadBytes(run.folder / "QUIZMAR.USR");
  }

  TempFolder folder_;
  BuildRun linux_, windows_;
  std::string exe_, wineRun_, prefix_;
};

TEST_F(WinePty, TheRecordScreenIsCellForCellTheSame) {
  Given({Ann, Ben, Cy});
  StartBoth();
  WaitBothForRow(12, "Record #1 of 3", StartMs);
  ExpectSameScreens("the start");

  Both([](PtyTerminal& t) { t.SendFunctionKey(7); });
  WaitBothForRow(12, "Record #2 of 3");
  ExpectSameScreens("F7");

  Both([](PtyTerminal& t) { t.SendKey(VTERM_KEY_ESCAPE); });
  EXPECT_EQ(linux_.terminal->WaitForExit(StepMs), 0);
  EXPECT_EQ(windows_.terminal->WaitForExit(StepMs), 0);
  EXPECT_EQ(FileOf(windows_), FileBytes({Ann, Ben, Cy}));
}

// Each of F1 to F10, and Alt with a digit for an F-key, acts as on this
// system; the write-back leaves the same bytes.
TEST_F(WinePty, FunctionKeysAndAltDigitsEditTheSameFile) {
  Given({Ann, Ben, Cy, Dee});
  StartBoth();
  WaitBothForRow(12, "Record #1 of 4", StartMs);
  ExpectSameScreens("the start");

  struct Edit {
    int key;            // F-key number
    bool altDigit;      // sent as Alt and the key's digit (0 for F10)
    const char* entry;  // typed into the field, or null for none
    int row;            // the row that shows the result
    const char* shows;  // what it shows
  } edits[] = {
      {7, false, nullptr, 12, "Record #2 of 4"},
      {1, false, "BENEDICT", 4, "BENEDICT"},
      {2, true, "4321", 6, "4321"},
      {3, false, "17", 9, "17"},
      {4, true, "99", 8, "99"},
      {5, false, "12/24/26", 5, "12/24/26"},
      {6, false, "123456", 7, "123456"},
      {7, true, nullptr, 12, "Record #3 of 4"},
      {8, false, nullptr, 12, "Record #2 of 4"},
  };
  for (const Edit& edit : edits) {
    std::string step =
        edit.altDigit ? "Alt+" + std::to_string(edit.key % 10) : "F" + std::to_string(edit.key);
    Both([&](PtyTerminal& t) {
      if (edit.altDigit)
        t.SendChar('0' + edit.key % 10, VTERM_MOD_ALT);
      else
        t.SendFunctionKey(edit.key);
    });
    if (edit.entry != nullptr) {
      // The entry field is painted over the value, in the entry colours.
      WaitBoth([&](PtyTerminal& t) { return t.Cell(16, edit.row).bg > 0; });
      ExpectSameScreens(step + " (the entry)");
      Both([&](PtyTerminal& t) { t.SendLine(edit.entry); });
      AnswerBoth("Save this Change [y/N]", "y");
    }
    WaitBothForRow(edit.row, edit.shows);
    ExpectSameScreens(step);
  }

  Both([](PtyTerminal& t) { t.SendFunctionKey(9); });
  AnswerBoth("Delete This Record [y/N]", "y");
  WaitBothForRow(2, "DELETED");
  ExpectSameScreens("F9");

  Both([](PtyTerminal& t) { t.SendFunctionKey(10); });
  AnswerBoth("ReWrite .USR File  [y/N]", "y");
  ExpectSameScreens("F10");
  Both([](PtyTerminal& t) { t.SendKey(VTERM_KEY_ESCAPE); });
  EXPECT_EQ(linux_.terminal->WaitForExit(StepMs), 0);
  EXPECT_EQ(windows_.terminal->WaitForExit(StepMs), 0);

  std::vector<unsigned char> written = FileOf(linux_);
  EXPECT_NE(written, FileBytes({Ann, Ben, Cy, Dee})) << "the edits reached neither file";
  EXPECT_EQ(FileOf(windows_), written);
  EXPECT_EQ(StrayFiles(windows_.folder), std::vector<std::string>{});
}

TEST_F(WinePty, CtrlCEndsWith255AndWritesNothing) {
  Given({Ann, Ben});
  StartBoth();
  WaitBothForRow(12, "Record #1 of 2", StartMs);
  ExpectSameScreens("the start");
  // A change not written back, then Ctrl-C.
  Both([](PtyTerminal& t) { t.SendFunctionKey(9); });
  AnswerBoth("Delete This Record [y/N]", "y");
  WaitBothForRow(2, "DELETED");
  Both([](PtyTerminal& t) { t.Send("\x03"); });
  EXPECT_EQ(linux_.terminal->WaitForExit(StepMs), 255);
  EXPECT_EQ(windows_.terminal->WaitForExit(StepMs), 255);
  EXPECT_EQ(FileOf(windows_), FileBytes({Ann, Ben}));
  EXPECT_EQ(StrayFiles(windows_.folder), std::vector<std::string>{});
}

TEST_F(WinePty, AMissingFileIsRuntimeError2) {
  std::unique_ptr<PtyTerminal> t = StartWindows(windows_.folder);
  EXPECT_TRUE(t->WaitForOutput("Runtime error 002 at ", StartMs)) << t->Output();
  EXPECT_EQ(t->WaitForExit(StepMs), 2);
  EXPECT_TRUE(fs::is_empty(windows_.folder));
}

}  // namespace
