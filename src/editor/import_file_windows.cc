// The import file on Windows: the C library's descriptor over the wide
// name, in binary mode so that the text's bytes arrive as they are, and
// not inherited by other programs.
#include <fcntl.h>
#include <io.h>

#include "editor/import_file.h"
#include "text/wide_text_windows.h"

int OpenImportFile(const char* path) {
  return _wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
