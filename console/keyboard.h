// Keys as the console reads them from the input bytes: one key at a time,
// a terminal's escape sequences decoded, a UTF-8 character as one key.
#pragma once

#include <optional>
#include <string>

#include "console/keys.h"

namespace servisy {

// Fresh state: no pending key, no second code waiting; looks at the locale.
void keyboard_start();

struct TypedKey {
  KeyDecode decode;   // its codes (count 1 or 2)
  std::string bytes;  // the bytes it came as
};

// The next key from the input (waiting for it), its bytes taken; nullopt at
// the end of input. Sequences that name no key are passed over. It does
// not look at the pending-key slot: that belongs to the key reads.
std::optional<TypedKey> read_key();

}  // namespace servisy
