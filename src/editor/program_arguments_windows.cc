// The arguments on Windows: the process's wide command line, split by the
// shell's own rules (CommandLineToArgvW) and turned into UTF-8. main's argv
// is in the ANSI code page, which cannot hold every file name.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "editor/program_arguments.h"
#include "text/wide_text_windows.h"

ProgramArguments::ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) texts_.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    for (std::string& text : texts_) values_.push_back(text.data());
  } else {
    // Without memory for the split there is still the C library's argv.
    values_.assign(argv, argv + argc);
  }
  values_.push_back(nullptr);
}
