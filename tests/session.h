// Helpers for driving the program in the pseudo-terminal as a person would.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "expect.h"
#include "pty_screen.h"
#include "texts.h"
#include "waiting.h"

// The time-out for waits that throw.
inline constexpr int kWait = harness::kPatienceMs;

// Waits for `done`, or throws with the screen and the last bytes, so that a hang shows where it stood.
inline void await(harness::Screen& s, const std::string& what, const std::function<bool()>& done, int ms = kWait) {
  if (!s.wait_until(done, ms))
    throw std::runtime_error("no " + what + "; the screen:\n" + s.screen_text() + "raw: " + visible(s.raw()));
}
// await the text anywhere on the screen.
inline void await_text(harness::Screen& s, std::string_view text, int ms = kWait) {
  await(s, "\"" + std::string(text) + "\"", [&] { return s.screen_text().find(text) != std::string::npos; }, ms);
}

// The program waits for input at the name prompt, nothing typed yet.
inline void reach_name_prompt(harness::Screen& s) {
  ASSERT_TRUE(s.wait_until([&] { return harness::at_name_prompt(s); }, kWait))
      << "not waiting at the name prompt:\n" << s.screen_text();
}
// The program waits for a choice under the menu.
inline void reach_menu(harness::Screen& s) {
  ASSERT_TRUE(s.wait_until([&] { return harness::at_menu(s); }, kWait)) << "not waiting at the menu:\n"
                                                                        << s.screen_text();
}

// Watches the program until `text` shows: the longest sleep it was seen in
// on the way, or nullopt if it never slept.
inline std::optional<std::chrono::nanoseconds> sleep_before(harness::Screen& s, std::string_view text) {
  std::optional<std::chrono::nanoseconds> longest;
  await(s, "\"" + std::string(text) + "\"", [&] {
    if (auto span = harness::asleep_for(s); span && (!longest || *span > *longest)) longest = span;
    return s.screen_text().find(text) != std::string::npos;
  });
  return longest;
}

// Modes as found, cursor shown, release bytes last (or just before the terminal's own "^C" echo, if allowed).
inline void expect_terminal_given_back(const harness::Screen& s, bool ctrl_c_echo_may_follow) {
  expect_same_modes(s.modes_before(), s.slave_modes());
  EXPECT_TRUE(s.cursor_visible());
  std::string raw = s.raw();
  if (ctrl_c_echo_may_follow && raw.ends_with("^C")) raw.resize(raw.size() - 2);
  EXPECT_TRUE(raw.ends_with(texts::kRelease)) << "ends with " << visible(raw);
}
