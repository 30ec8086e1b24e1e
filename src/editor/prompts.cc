// The three prompts share one sequence: the question centred on the prompt
// row, an answer line whose first character counts (y or Y is yes), and a
// centred blanking run over the question and the start of the echo.
#include "editor/prompts.h"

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
  Ask(RewritePrompt);
  if (Confirmed) CheckIo(WriteUserTable());
}

void AskSaveChange() {
  Ask(SavePrompt);
}
