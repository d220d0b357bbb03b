// The terminal's own description, read from the terminfo database through
// ncurses' libtinfo: its keys' forms and its keypad transmit mode. The only
// file that knows libtinfo.
#pragma once

#include <string>
#include <vector>

#include "console/pc/keys.h"

namespace servisy {

struct TerminalDescription {
  std::vector<KeyForm> keys;
  // smkx and rmkx as plain_mode_string leaves them: both, or neither.
  std::string keypad_on, keypad_off;
};

// TERM's entry: empty where TERM is unset, "dumb" or no plain name, or
// names no entry (the decoder's built-in forms serve then, and nothing is
// sent).
TerminalDescription read_terminal_description(const char* term);

}  // namespace servisy
