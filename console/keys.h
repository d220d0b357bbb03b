// Turns the bytes a terminal sends for one key into the key codes of a PC
// keyboard. Pure: the caller reads the bytes and measures the quiet time.
#pragma once

#include <cstddef>
#include <string_view>

namespace servisy {

// How long an Esc may wait for the rest of a sequence before it counts as
// the Esc key on its own.
constexpr int esc_wait_ms = 50;

struct KeyDecode {
  bool need_more = false;  // a sequence has begun: read more, or wait
  std::size_t used = 0;    // bytes taken from the front of the input
  int count = 0;           // codes delivered: 0 (an ignored sequence), 1 or 2
  unsigned char codes[2] = {0, 0};
};

// bytes: what has arrived and not yet been decoded (not empty).
// quiet_ms: how long the input has been silent since the last of them.
KeyDecode decode_key(std::string_view bytes, int quiet_ms);

}  // namespace servisy
