// Helpers for driving the program in the pseudo-terminal as a person would.
#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "driving.h"
#include "expect.h"
#include "pty_terminal.h"
#include "generator_model.h"
#include "texts.h"
#include "waiting.h"

// The time-out for waits that throw.
inline constexpr int kWait = harness::kPatienceMs;


// The program waits for input at the name prompt, nothing typed yet.
inline void reach_name_prompt(harness::Terminal& s) {
  ASSERT_TRUE(s.wait_until([&] { return harness::at_name_prompt(s); }, kWait))
      << "not waiting at the name prompt:\n" << s.screen_text();
}
// The program waits for a choice under the menu.
inline void reach_menu(harness::Terminal& s) {
  ASSERT_TRUE(s.wait_until([&] { return harness::at_menu(s); }, kWait)) << "not waiting at the menu:\n"
                                                                        << s.screen_text();
}

// The harness's helpers for driving the program, here without the prefix.
using harness::await;
using harness::await_row;
using harness::await_text;
using harness::count;
using harness::enter_name;
using harness::find_row;
using harness::raw_has;
using harness::settle;

// The program in the terminal, driven as a person at the keyboard: started
// on a libfaketime clock (frozen at the tests' moment unless told), or at
// a moment of its own.
struct Session {
  explicit Session(const harness::Child& child) : s(child) {}
  explicit Session(const std::string& faketime = texts::kFrozenClock) : Session(harness::Child{.faketime = faketime}) {}
  explicit Session(std::time_t start) : Session(model::faketime_at(start)) {}

  void enter_name(const std::string& name = "Ivan") { harness::enter_name(s, name); }

  // The menu shown anew since the raw output was last cleared, and waiting.
  void await_menu() {
    await(s, "the menu", [&] { return s.raw().find(texts::kBottomRule) != std::string::npos && harness::at_menu(s); });
  }

  // From the closing of an entertainment back to the menu.
  void carry_on() {
    await_text(s, texts::kContinue);
    s.clear_raw();
    s.send(" ");
    await_menu();
  }

  // Types a line into the read that follows the prompt at row r.
  void type_line_at(int r, const std::string& text) {
    await(s, "a line read after the prompt on row " + std::to_string(r),
          [&] { return harness::at_line_read(s, "->") && s.cursor().row == r; });
    s.send(text + "\r");
  }

  harness::Terminal s;
};

// Watches the program until `text` shows: the longest sleep it was seen in
// on the way, or nullopt if it never slept.
inline std::optional<std::chrono::nanoseconds> sleep_before(harness::Terminal& s, std::string_view text) {
  std::optional<std::chrono::nanoseconds> longest;
  await(s, "\"" + std::string(text) + "\"", [&] {
    if (auto span = harness::asleep_for(s); span && (!longest || *span > *longest)) longest = span;
    return s.screen_text().find(text) != std::string::npos;
  });
  return longest;
}

// Modes as found, cursor shown, release bytes last (or just before the terminal's own "^C" echo, if allowed).
inline void expect_terminal_given_back(const harness::Terminal& s, bool ctrl_c_echo_may_follow) {
  expect_same_modes(s.modes_before(), s.slave_modes());
  EXPECT_TRUE(s.cursor_visible());
  std::string raw = s.raw();
  if (ctrl_c_echo_may_follow && raw.ends_with("^C")) raw.resize(raw.size() - 2);
  EXPECT_TRUE(raw.ends_with(texts::kRelease)) << "ends with " << visible(raw);
}
