// Driving the program in the pseudo-terminal as a person would, for the
// tests, the benchmark and the tools: each wait ends on a state, and one
// that never comes throws with the screen and the last bytes.
#pragma once

#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "child.h"
#include "escapes.h"
#include "pty_terminal.h"
#include "texts.h"
#include "waiting.h"

namespace harness {

// Waits for `done`, or throws with the screen and the last bytes, so that a hang shows where it stood.
inline void await(Terminal& s, const std::string& what, const std::function<bool()>& done, int ms = kPatienceMs) {
  if (!s.wait_until(done, ms))
    throw std::runtime_error("no " + what + "; the screen:\n" + s.screen_text() + "raw: " + visible(s.raw()));
}
// await the text anywhere on the screen.
inline void await_text(Terminal& s, std::string_view text, int ms = kPatienceMs) {
  await(s, "\"" + std::string(text) + "\"", [&] { return s.screen_text().find(text) != std::string::npos; }, ms);
}

// await for row r to be exactly `text`.
inline void await_row(Terminal& s, int r, std::string_view text, int ms = kPatienceMs) {
  await(s, "row " + std::to_string(r) + " \"" + std::string(text) + "\"", [&] { return s.row(r) == text; }, ms);
}
// await the bytes in the raw output.
inline void await_bytes(Terminal& s, std::string_view bytes, int ms = kPatienceMs) {
  await(s, "the bytes \"" + escaped(bytes) + "\"", [&] { return s.raw().find(bytes) != std::string::npos; }, ms);
}
// The countdown's tick for `second` written, line ends and all: awaited in
// the bytes, since on the screen the next tick may replace it before a
// loaded machine gives the caller a look.
inline std::string tick_bytes(int second) { return "\r\n" + texts::tick(second) + "\r\n"; }
inline void await_tick(Terminal& s, int second) { await_bytes(s, tick_bytes(second)); }
// Blocked reading its input, with everything it wrote before that on the screen.
inline void settle(Terminal& s) {
  await(s, "a read of the input", [&] { return waiting_for_input(s); });
}

// The first (or last) row that begins with the prefix; 0 when there is none.
inline int find_row(const Terminal& s, std::string_view prefix, bool last = false) {
  int found = 0;
  for (int r = 1; r <= Terminal::kRows; ++r) {
    if (s.row(r).starts_with(prefix)) {
      found = r;
      if (!last) break;
    }
  }
  return found;
}

// How many times `what` stands in `text`, none overlapping.
inline std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The places of a session a caller starts from, on the way of a person
// who types the name "Ivan" and then the entertainment's key.
enum class Where {
  name_prompt,  // nothing typed yet, the terminal in key mode
  menu,         // the cursor under the menu's bottom rule
  guessing,     // the guessing game's first "->", nothing typed
  countdown,    // the first tick written and the cursor hidden
};
inline std::ostream& operator<<(std::ostream& out, Where where) {
  static const char* const names[] = {"the name prompt", "the menu", "the guessing game", "the countdown"};
  return out << names[static_cast<int>(where)];
}

// Drives the program to `where` from wherever it stands on the way there
// (started, at the name prompt, at the menu): waits for each place and
// types what leads on; throws with the screen and the last bytes when a
// place does not come.
inline void reach(Terminal& s, Where where) {
  switch (where) {
    case Where::name_prompt:
      await(s, "the name prompt", [&] { return in_key_mode(s) && at_name_prompt(s); });
      return;
    case Where::menu: {
      bool there = false;
      await(s, "the name prompt or the menu",
            [&] { return (there = at_menu(s)) || (in_key_mode(s) && at_name_prompt(s)); });
      if (there) return;
      s.send("Ivan\r");
      await(s, "the menu", [&] { return at_menu(s); });
      return;
    }
    case Where::guessing:
      reach(s, Where::menu);
      s.send("1");
      await(s, "the guessing game's first prompt", [&] { return at_line_read(s, "->"); });
      return;
    case Where::countdown:
      reach(s, Where::menu);
      s.send("3");
      await_tick(s, 0);
      // The cursor is hidden before the first tick is written.
      if (s.cursor_visible()) throw std::runtime_error("the cursor shown in the countdown; raw: " + visible(s.raw()));
      return;
  }
}

// The name typed once its prompt waits for it; then the menu waits.
inline void enter_name(Terminal& s, const std::string& name = "Ivan") {
  // Not reach(): the bench's floor reads the name as a line, never in key mode.
  await(s, "the name prompt", [&] { return at_name_prompt(s); });
  s.send(name + "\r");
  await(s, "the menu", [&] { return at_menu(s); });
}

}  // namespace harness
