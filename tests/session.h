// Helpers for driving the program in the pseudo-terminal as a person would.
#pragma once

#include <sys/syscall.h>
#include <termios.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "expect.h"
#include "pty_screen.h"
#include "texts.h"

// A generous time-out for waits that throw: the machine may be loaded.
inline constexpr int kWait = 8000;

// The program is blocked reading its standard input, for a key or a line.
inline bool waiting_for_input(const harness::Screen& s) {
  std::ifstream f("/proc/" + std::to_string(s.pid()) + "/syscall");
  long number = -1;
  std::string first_argument;
  if (!(f >> number >> first_argument)) return false;  // "running"
  if (number == SYS_read) return first_argument == "0x0";
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// The name prompt, and the program reading the name.
inline void reach_name_prompt(harness::Screen& s) {
  ASSERT_TRUE(s.wait_for(texts::kNamePrompt)) << s.screen_text();
  ASSERT_TRUE(s.wait_until([&] { return waiting_for_input(s); })) << "the name is not read";
}

// Waits for `done`, or throws with the screen and the last bytes, so that a hang shows where it stood.
inline void await(harness::Screen& s, const std::string& what, const std::function<bool()>& done, int ms = kWait) {
  if (!s.wait_until(done, ms))
    throw std::runtime_error("no " + what + "; the screen:\n" + s.screen_text() + "raw: " + visible(s.raw()));
}
// await the text anywhere on the screen.
inline void await_text(harness::Screen& s, std::string_view text, int ms = kWait) {
  await(s, "\"" + std::string(text) + "\"", [&] { return s.screen_text().find(text) != std::string::npos; }, ms);
}

// Modes as found, cursor shown, release bytes last (or just before the terminal's own "^C" echo, if allowed).
inline void expect_terminal_given_back(const harness::Screen& s, bool ctrl_c_echo_may_follow) {
  expect_same_modes(s.modes_before(), s.slave_modes());
  EXPECT_TRUE(s.cursor_visible());
  std::string raw = s.raw();
  if (ctrl_c_echo_may_follow && raw.ends_with("^C")) raw.resize(raw.size() - 2);
  EXPECT_TRUE(raw.ends_with(texts::kRelease)) << "ends with " << visible(raw);
}
