/*
 * Keeps unread bytes at the front of one fixed buffer: read_input() appends behind them, and
 * take_input() drops from the front and moves the rest down. A view from input_bytes() is
 * therefore good only until the next change.
 */
#include "console/input.h"

#include <algorithm>

#include "console/platform.h"
#include "console/screen.h"

namespace servisy {
namespace {

char input[512];
std::size_t input_len = 0;
bool ended = false;

}  // namespace

void input_start() {
  input_len = 0;
  ended = false;
}

std::string_view input_bytes() { return {input, input_len}; }

void take_input(std::size_t n) {
  n = std::min(n, input_len);
  std::copy(input + n, input + input_len, input);
  input_len -= n;
}

bool input_full() { return input_len == sizeof input; }

void keep_input(std::size_t n) { input_len = std::min(n, input_len); }

Fill read_input(int timeout_ms) {
  if (ended) return Fill::ended;
  // Full also reports got, though nothing was read, so a caller must compare sizes to know whether
  // bytes arrived.
  if (input_len == sizeof input) return Fill::got;
  long n;
  do {
    flush_output();  // whoever reads must see the prompt first (and, taken again, the screen)
    n = read_keyboard(input + input_len, sizeof input - input_len, timeout_ms);
  } while (n == keyboard_interrupted);
  if (n > 0) {
    input_len += static_cast<std::size_t>(n);
    return Fill::got;
  }
  if (n == 0) return Fill::timed_out;
  ended = true;
  return Fill::ended;
}

bool input_ended() { return ended; }
void end_input() { ended = true; }

}  // namespace servisy
