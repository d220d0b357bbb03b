// Driving the program in the pseudo-terminal as a person would, for the
// tests, the benchmark and the tools: each wait ends on a state, and one
// that never comes throws with the screen and the last bytes.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "child.h"
#include "escapes.h"
#include "pty_terminal.h"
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
// Until the raw output holds `text`; false if it never came.
inline bool raw_has(Terminal& s, const std::string& text, int ms = kPatienceMs) {
  return s.wait_until([&] { return s.raw().find(text) != std::string::npos; }, ms);
}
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

// The name typed once its prompt waits for it; then the menu waits.
inline void enter_name(Terminal& s, const std::string& name = "Ivan") {
  await(s, "the name prompt", [&] { return at_name_prompt(s); });
  s.send(name + "\r");
  await(s, "the menu", [&] { return at_menu(s); });
}

}  // namespace harness
