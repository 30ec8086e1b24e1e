// PLACEHOLDER until the Windows repair is written.
#include "userfile/check_places.h"
#include "userfile/repair_user_file.h"

RepairResult RepairUserFile(UserFile&, const UserTable&, FileDamage) {
  return {RepairOutcome::Failed, {5, place::RepairPlace, "not built yet", {}}};
}
