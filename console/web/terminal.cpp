// The browser's keyboard: the page turns its key events into the bytes an
// xterm sends, so the shared decoder and line editor take them as they take
// a terminal's. Nothing to set up or give back but the page itself.
#include "console/terminal.h"

#include <algorithm>

#include "console/screen.h"
#include "console/web/page.h"

namespace servisy {
namespace {

char input[512];  // bytes taken from the page and not yet by a reader
std::size_t input_len = 0;
bool ended = false;
bool active = false;

}  // namespace

void terminal_start() {
  input_len = 0;
  ended = false;
  active = true;
}

// The console lets go of the page: the program is over.
void terminal_restore() {
  if (!active) return;
  active = false;
  page_ended();
}

bool keyboard_is_terminal() { return true; }

EditKeys terminal_edit_keys() { return EditKeys{}; }

std::string_view input_bytes() { return {input, input_len}; }

void take_input(std::size_t n) {
  n = std::min(n, input_len);
  std::copy(input + n, input + input_len, input);
  input_len -= n;
}

Fill read_input(int timeout_ms) {
  if (ended) return Fill::ended;
  if (input_len == sizeof input) return Fill::got;
  flush_output();  // whoever reads must see the prompt first
  for (;;) {
    std::size_t n = page_take_keys(input + input_len, sizeof input - input_len);
    if (n > 0) {
      input_len += n;
      return Fill::got;
    }
    if (timeout_ms == 0 || !page_wait_keys(timeout_ms)) return Fill::timed_out;
  }
}

bool input_ended() { return ended; }
void end_input() { ended = true; }

}  // namespace servisy
