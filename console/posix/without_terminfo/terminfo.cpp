// A build with no libtinfo for its machine (make cross: the cross
// compilers have none): no description, so the decoder's built-in forms
// serve and no keypad mode is sent.
#include "console/posix/terminfo.h"

namespace servisy {

TerminalDescription read_terminal_description(const char*) { return {}; }

}  // namespace servisy
