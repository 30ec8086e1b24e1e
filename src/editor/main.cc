// usredit: the full-screen editor for QUIZMAR.USR in the current folder.
// It reads no arguments.
#include "editor/main_loop.h"

int main() {
  return RunEditor();
}
