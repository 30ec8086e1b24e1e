// PLACEHOLDER until the Windows console terminal is written.
#include "console/system_terminal.h"

namespace console {
namespace {
class WindowsConsole final : public Terminal {
 public:
  const char* Open() override { return "the Windows console is not built yet"; }
  void Close() override {}
  void Present(const Screen&) override {}
  InputEvent ReadInput(KeyQueue&, bool) override { return InputEvent::Break; }
};
}  // namespace

std::unique_ptr<Terminal> MakeSystemTerminal() {
  return std::make_unique<WindowsConsole>();
}
}  // namespace console
