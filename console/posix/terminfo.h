// The terminal's own description, read from the terminfo database through
// ncurses' libtinfo: its keys' forms. The only file that knows libtinfo.
#pragma once

#include <vector>

#include "console/keys.h"

namespace servisy {

struct TerminalDescription {
  std::vector<KeyForm> keys;
};

// TERM's entry: empty where TERM is unset, "dumb" or no plain name, or
// names no entry (the decoder's built-in forms serve then).
TerminalDescription read_terminal_description(const char* term);

}  // namespace servisy
