// What a terminal's terminfo entry says of its keys and of its keypad
// mode, made into what the console takes: the decoder's key forms, and
// strings fit to send. Pure: the entry's strings are passed in by name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "console/pc/keys.h"

namespace servisy {

// A capability's string by its terminfo name ("kf1", "smkx"); null where
// the entry has none.
using Capability = std::function<const char*(const char* name)>;

// The entry's cursor, editing and function keys, each as the PC key it is.
// Its function keys past F12 are the modified ones, numbered as the
// entry's terminal numbers them. Forms that are no whole key are left out.
std::vector<KeyForm> terminfo_key_forms(const Capability& capability);

// The longest mode string sent (keypad_xmit and keypad_local are a few bytes).
constexpr std::size_t mode_string_max = 32;

// A mode string (smkx, rmkx) fit to send as it is: ncurses' padding
// ("$<5>") taken out, at most mode_string_max bytes, and nothing but
// sequences that begin with an Esc and go on in printable bytes, none a
// string (a DCS could program keys, an OSC write the clipboard); "" where
// it is not so, or there is none.
std::string plain_mode_string(const char* capability);

// A TERM value fit to look up: short, of letters, digits and ". _ + -"
// only (a slash would name a file of its own choosing).
bool plain_terminal_name(const char* term);

}  // namespace servisy
