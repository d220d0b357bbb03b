// Keys as the console reads them from the input bytes: one key at a time,
// a terminal's escape sequences decoded, a UTF-8 character as one key. The
// key reads the services call are console.h's; this is what the console's
// own parts share.
#pragma once

#include <optional>
#include <string>

#include "console/pc/keys.h"

namespace servisy {

// Fresh state: no Enter's half waiting; looks at the locale.
void keyboard_start();

struct TypedKey {
  KeyDecode decode;   // its codes (count 1 or 2)
  std::string bytes;  // the bytes it came as
};

// The character a key of one code types, as it shows and joins a line: its
// bytes, or U+FFFD for a byte that is no UTF-8 character where UTF-8 is read
// (so that the screen and the line agree on it).
std::string typed_character(const TypedKey& key);

// The Enter that ended a line read came as CR: a line feed right after it
// is part of the same Enter (CR LF, as serial lines and some telnet clients
// send it), and the next key read passes it over.
void enter_came_as_cr();

// How many keys the PC's keyboard held while nobody read them.
constexpr int keyboard_buffer_keys = 15;

// After a wait that took no keys (a delay): takes what was typed meanwhile
// from the terminal and keeps at most keyboard_buffer_keys keys waiting,
// counting the `keys_held` the key reads already hold, the rest lost with
// a beep each, as the PC's full buffer beeped. Input that is not a
// terminal is never bounded.
void bound_input_keys(int keys_held);

// A whole key is in the input now (sequences that name no key are passed
// over); it is not taken.
bool key_waiting();

// The next key from the input (waiting for it), its bytes taken; nullopt at
// the end of input. Sequences that name no key are passed over. It does
// not look at the pending-key slot: that belongs to the key reads.
std::optional<TypedKey> read_key();

}  // namespace servisy
