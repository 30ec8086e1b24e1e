// The three prompts share one sequence: the question centred on the prompt
// row, an answer line whose first character counts (y or Y is yes), and a
// centred blanking run over the question and the start of the echo.
//
// A confirmed write-back that finds the file changed on disk, or locked by
// another program, asks once more on the same row before it writes.
#include "editor/prompts.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "editor/center.h"
#include "editor/failure.h"
#include "editor/layout.h"
#include "editor/number_entry.h"
#include "editor/program_state.h"
#include "userfile/user_file.h"
#include "userfile/user_table.h"

using namespace console;

namespace {

struct Prompt {
  std::string_view Question;
  int Colour;
  int BlankingWidth;
};

constexpr Prompt DeletePrompt{"Delete This Record [y/N]", colour::White, 35};
constexpr Prompt UndeletePrompt{"UN-Delete This Record [y/N]", colour::White, 35};
constexpr Prompt RewritePrompt{"ReWrite .USR File  [y/N]", colour::White, 33};
constexpr Prompt SavePrompt{"Save this Change [y/N]", colour::Yellow, 25};

// The widest text that Center keeps on one row.
constexpr int WidestQuestion = 67;

// Room for a question built around the file's name; fixed, so that asking
// allocates nothing.
char QuestionText[WidestQuestion + 1];

// A question or notice about the file: the name (cut if it is long) and the
// words after it. Its blanking run reaches as far past it as the write-back
// question's does.
Prompt AboutTheFile(const char* after, int echoCovered) {
  int room = WidestQuestion - static_cast<int>(std::strlen(after));
  std::snprintf(QuestionText, sizeof QuestionText, "%.*s%s", room, UserFileBaseName(), after);
  int length = static_cast<int>(std::strlen(QuestionText));
  int end = (ScreenWidth - length) / 2 + length + echoCovered;
  int width = length;
  while ((ScreenWidth - width) / 2 + width < end) ++width;
  return {QuestionText, colour::White, width};
}

void Ask(const Prompt& prompt) {
  Confirmed = false;
  MoveCursor(1, PromptRow);
  SetForeground(prompt.Colour);
  SetBackground(colour::Black);
  WriteText(Center(prompt.Question, ScreenWidth).View());

  // An empty line answers with its 13, and SkipLine then waits for, and
  // drops, one more line.
  uint8_t answer = ReadLineChar();
  SkipLine();
  if (UpperCaseLetter(answer) == 'Y') Confirmed = true;

  MoveCursor(1, PromptRow);
  WriteText(Center(Spaces.substr(0, prompt.BlankingWidth), ScreenWidth).View());
}

}  // namespace

void ToggleDelete() {
  UserSlot& slot = UserTable[CurrentRecord];
  bool marked = slot.Deleted == 1;
  Ask(marked ? UndeletePrompt : DeletePrompt);
  if (!Confirmed) return;
  slot.Deleted = marked ? 0 : 1;
  Modified = true;
}

void RewriteUserFile() {
  WriteBackWithheld = false;
  Ask(RewritePrompt);
  if (!Confirmed) return;
  WriteBackResult result = WriteUserTable(WriteBackMode::CompareFirst);
  if (result.Outcome == WriteBackOutcome::Locked) {
    // The row says why nothing happens for a moment.
    Prompt notice = AboutTheFile(" is locked; waiting for it", 0);
    MoveCursor(1, PromptRow);
    SetForeground(notice.Colour);
    SetBackground(colour::Black);
    WriteText(Center(notice.Question, ScreenWidth).View());
    ShowScreen();
    result = WriteUserTable(WriteBackMode::WaitForLock);
    MoveCursor(1, PromptRow);
    WriteText(Center(Spaces.substr(0, notice.BlankingWidth), ScreenWidth).View());
  }
  if (result.Outcome == WriteBackOutcome::Locked ||
      result.Outcome == WriteBackOutcome::ChangedOnDisk) {
    // The rewrite question covers the first 4 echoed characters; so do these.
    Ask(AboutTheFile(result.Outcome == WriteBackOutcome::Locked
                         ? " is locked. ReWrite anyway [y/N]"
                         : " changed on disk. ReWrite anyway [y/N]",
                     4));
    if (!Confirmed) {
      WriteBackWithheld = true;
      return;
    }
    result = WriteUserTable(WriteBackMode::OverwriteAnyway);
  }
  CheckIo(result);
}

void AskSaveChange() {
  Ask(SavePrompt);
}
