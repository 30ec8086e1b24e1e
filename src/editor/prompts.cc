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

#include "editor/center.h"
#include "editor/failure.h"
#include "editor/number_entry.h"
#include "editor/screen_layout.h"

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

// A question or notice about the file, built in the caller's room: the name
// (cut if it is long) and the words after it. Its blanking run reaches as
// far past it as the write-back question's does.
struct FileQuestion {
  char Text[WidestQuestion + 1];
  Prompt AsPrompt;
};

void AboutTheFile(const UserFile& file, const char* after, int echoCovered, FileQuestion& out) {
  int room = WidestQuestion - static_cast<int>(std::strlen(after));
  std::snprintf(out.Text, sizeof out.Text, "%.*s%s", room, file.BaseName(), after);
  int length = static_cast<int>(std::strlen(out.Text));
  int end = (console::ScreenColumns - length) / 2 + length + echoCovered;
  int width = length;
  while ((console::ScreenColumns - width) / 2 + width < end) ++width;
  out.AsPrompt = {out.Text, colour::White, width};
}

// Throws BreakRequest.
void ShowQuestion(console::Console& console, const Prompt& prompt) {
  console.MoveCursor(1, PromptRow);
  console.SetForeground(prompt.Colour);
  console.SetBackground(colour::Black);
  console.WriteText(Center(prompt.Question, console::ScreenColumns).View());
}

// Throws BreakRequest.
void BlankQuestion(console::Console& console, const Prompt& prompt) {
  console.MoveCursor(1, PromptRow);
  console.WriteText(Center(Spaces.substr(0, prompt.BlankingWidth), console::ScreenColumns).View());
}

// Shows the question, reads the answer line and blanks the question again.
// Throws BreakRequest.
bool Ask(console::Console& console, const Prompt& prompt) {
  ShowQuestion(console, prompt);
  // An empty line answers with its 13, and SkipLine then waits for, and
  // drops, one more line.
  uint8_t answer = console.ReadLineChar();
  console.SkipLine();
  bool confirmed = UpperCaseLetter(answer) == 'Y';
  BlankQuestion(console, prompt);
  return confirmed;
}

}  // namespace

bool ToggleDelete(EditorSession& session) {
  UserSlot& slot = session.Table[session.CurrentRecord];
  bool marked = slot.Deleted == 1;
  if (!Ask(session.Console, marked ? UndeletePrompt : DeletePrompt)) return false;
  slot.Deleted = marked ? 0 : 1;
  session.Table.Modified = true;
  return true;
}

RewriteOutcome RewriteUserFile(EditorSession& session) {
  console::Console& console = session.Console;
  if (!Ask(console, RewritePrompt)) return {};
  WriteBackResult result = WriteUserTable(session.File, session.Table, WriteBackMode::CompareFirst);
  FileQuestion question;
  if (result.Outcome == WriteBackOutcome::Locked) {
    // The row says why nothing happens for a moment.
    AboutTheFile(session.File, " is locked; waiting for it", 0, question);
    ShowQuestion(console, question.AsPrompt);
    console.ShowScreen();
    result = WriteUserTable(session.File, session.Table, WriteBackMode::WaitForLock);
    BlankQuestion(console, question.AsPrompt);
  }
  if (result.Outcome == WriteBackOutcome::Locked ||
      result.Outcome == WriteBackOutcome::ChangedOnDisk) {
    // The rewrite question covers the first 4 echoed characters; so do these.
    AboutTheFile(session.File,
                 result.Outcome == WriteBackOutcome::Locked
                     ? " is locked. ReWrite anyway [y/N]"
                     : " changed on disk. ReWrite anyway [y/N]",
                 4, question);
    if (!Ask(console, question.AsPrompt)) return {.Withheld = true, .End = std::nullopt};
    result = WriteUserTable(session.File, session.Table, WriteBackMode::OverwriteAnyway);
  }
  return {.Withheld = false, .End = CheckIo(result)};
}

bool AskSaveChange(EditorSession& session) {
  return Ask(session.Console, SavePrompt);
}
