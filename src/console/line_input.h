// The console's own: forgets the typed line, as at program start.
#pragma once

namespace console {
void ResetLineInput();
}
