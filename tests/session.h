// Helpers for driving the program in the pseudo-terminal as a person would.
#pragma once

#include <termios.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "expect.h"
#include "pty_screen.h"
#include "texts.h"

// A generous time-out for waits that throw: the machine may be loaded.
inline constexpr int kWait = 8000;

// The terminal reads whole lines with echo: a line may be typed now.
inline bool reads_a_line(const harness::Screen& s) { return (s.slave_modes().c_lflag & ICANON) != 0; }

// The name prompt, then line mode: a name typed in between would be taken without echo.
inline void reach_name_prompt(harness::Screen& s) {
  ASSERT_TRUE(s.wait_for(texts::kNamePrompt)) << s.screen_text();
  ASSERT_TRUE(s.wait_until([&] { return reads_a_line(s); })) << "the name is not read in line mode";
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
