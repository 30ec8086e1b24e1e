// What the program says when an exception escapes it, which only a fault
// of its own can cause: every failure it expects is caught and reported.
//
// This takes the place of the C++ runtime's default handler, which would
// demangle the exception's type for its message. Linking the demangler in
// brings its tables of relocated pointers, a page that every run of the
// program touches for a message no run should ever show. Ours gives the
// exception's own words instead; abort() then takes the crash path, which
// gives the terminal back and removes a write-back's hidden file.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (terminating) {
    std::fputs("usredit: terminate called again while the first was handled\n", stderr);
    std::abort();
  }
  terminating = true;
  if (std::exception_ptr escaped = std::current_exception()) {
    try {
      std::rethrow_exception(escaped);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "usredit: an exception was not caught: %s\n", e.what());
    } catch (...) {
      std::fputs("usredit: an exception of an unknown type was not caught\n", stderr);
    }
  } else {
    std::fputs("usredit: terminate called without an exception\n", stderr);
  }
  std::abort();
}

}  // namespace __gnu_cxx
