// What the POSIX terminal gives the rest of its twin: standard output as
// the screen's files ask for it.
#pragma once

#include <string_view>

namespace servisy {

// Whether standard output is a terminal, and how wide (0 when not known).
bool output_is_terminal();
int terminal_columns();
// The one write loop. A refused write (Ctrl-S on a non-blocking terminal)
// waits and goes on; false only when the output has really failed. No
// handler runs while it writes.
bool terminal_write(std::string_view bytes);

}  // namespace servisy
