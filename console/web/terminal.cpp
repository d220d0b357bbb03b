// The browser's keyboard: the page turns its key events into the bytes an
// xterm sends, so the shared decoder and line editor take them as they take
// a terminal's. Nothing to set up or give back but the page itself.
#include "console/platform.h"

#include "console/web/page.h"

namespace servisy {
namespace {

bool active = false;

}  // namespace

void terminal_start() { active = true; }

// The console lets go of the page: the program is over.
void terminal_restore() {
  if (!active) return;
  active = false;
  page_ended();
}

// The page has no bytes to be given back with.
void set_terminal_restore_bytes(const char*, const char*) {}

bool keyboard_is_interactive() { return true; }

// The page is never stopped, and its screen is always 80 by 25.
bool terminal_taken_again() { return false; }
bool terminal_resized() { return false; }

// The page's keys and screen cannot fail as a file or a descriptor can.
std::string terminal_failure() { return ""; }

EditKeys terminal_edit_keys() { return EditKeys{}; }

long read_keyboard(char* into, std::size_t room, int timeout_ms) {
  for (;;) {
    std::size_t n = page_take_keys(into, room);
    if (n > 0) return static_cast<long>(n);
    if (timeout_ms == 0 || !page_wait_keys(timeout_ms)) return 0;
  }
}

}  // namespace servisy
