#include "console/posix/terminfo.h"

#include <term.h>

#include <cstring>

#include "console/posix/deep_stack.h"
#include "console/posix/terminfo_keys.h"

namespace servisy {

TerminalDescription read_terminal_description(const char* term) {
  TerminalDescription description;
  if (!plain_terminal_name(term) || std::strcmp(term, "dumb") == 0) return description;
  // No terminal for it (-1): only the entry is wanted, not the modes and
  // size it would read. With somewhere to put its error, it writes none.
  int error = 0;
  if (setupterm(term, -1, &error) != 0) return description;  // not OK (curses.h has it 0)
  TERMINAL* entry = cur_term;
  auto capability = [](const char* name) -> const char* {
    const char* s = tigetstr(name);
    // null: not in the entry; -1: not a string capability
    return s == reinterpret_cast<const char*>(-1) ? nullptr : s;
  };
  description.keys = terminfo_key_forms(capability);
  description.keypad_on = plain_mode_string(capability("smkx"));
  description.keypad_off = plain_mode_string(capability("rmkx"));
  // One without the other would leave the terminal changed at the end.
  if (description.keypad_on.empty() || description.keypad_off.empty()) {
    description.keypad_on.clear();
    description.keypad_off.clear();
  }
  del_curterm(entry);
  // Its reading went deep (a 32 kB buffer on the stack), and would keep
  // those pages written for the whole session.
  give_back_stack_below_caller();
  return description;
}

}  // namespace servisy
