// What a terminal's terminfo entry says of its keys, made into what the
// console takes: the decoder's key forms. Pure: the entry's strings are
// passed in by name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/keys.h"

namespace servisy {

// A capability's string by its terminfo name ("kf1", "smkx"); null where
// the entry has none.
using Capability = std::function<const char*(const char* name)>;

// The entry's cursor, editing and function keys, each as the PC key it is.
// Its function keys past F12 are the modified ones, numbered as the
// entry's terminal numbers them. Forms that are no whole key are left out.
std::vector<KeyForm> terminfo_key_forms(const Capability& capability);

// A TERM value fit to look up: short, of letters, digits and ". _ + -"
// only (a slash would name a file of its own choosing).
bool plain_terminal_name(const char* term);

}  // namespace servisy
