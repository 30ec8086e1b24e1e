// The sentence for a choice of records that keeps none.
#include "editor/none_chosen.h"

#include "editor/exit_status.h"
#include "editor/sentences.h"

// Words the sentence by which pointer is null; playedBefore is tested first, so the caller must
// give at least one, or the name sentence would end with nothing after "contains".
RunEnd NoneChosen(const std::string& path, const char* findText, const char* playedBefore) {
  std::string find = findText != nullptr ? std::string("\"") + findText + "\"" : "";
  if (playedBefore == nullptr)
    Say("no name in " + path + " contains " + find + ".");
  else if (findText == nullptr)
    Say("no record in " + path + " was last played before " + playedBefore + ".");
  else
    Say("no record in " + path + " whose name contains " + find + " was last played before " +
        playedBefore + ".");
  return RunEnd::WithStatus(exit_status::NoRecordFound);
}
