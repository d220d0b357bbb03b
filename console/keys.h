// Turns the bytes a terminal sends for one key into the key codes of a PC
// keyboard. Pure: the caller reads the bytes and waits for the quiet time.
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
// timed_out: the input has been silent for esc_wait_ms since the last of
// them, so a sequence begun will not go on.
// utf8: a UTF-8 character is one key (the locale's character set).
KeyDecode decode_key(std::string_view bytes, bool timed_out, bool utf8);

}  // namespace servisy
