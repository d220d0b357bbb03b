// The tests' kit for the program in the pseudo-terminal: a Session started
// from a preset, the places reach() drives it to, and the waits, each of
// which throws with the screen and the last bytes when its state never
// comes (harness/driving.h).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driving.h"
#include "expect.h"
#include "generator_model.h"
#include "proc.h"
#include "pty_terminal.h"
#include "texts.h"
#include "waiting.h"

using harness::await;
using harness::await_bytes;
using harness::await_row;
using harness::await_text;
using harness::await_tick;
using harness::Child;
using harness::count;
using harness::find_row;
using harness::Pos;
using harness::reach;
using harness::settle;
using harness::Terminal;
using harness::tick_bytes;
using harness::Where;

// ---------------------------------------------------------------------------
// Presets: what the program starts with.

// The built servisy on a libfaketime clock: frozen at the tests' moment
// unless told (texts::kFastClock, texts::clock_running(...)).
inline Child on_clock(std::string faketime = texts::kFrozenClock) { return Child{.faketime = std::move(faketime)}; }
// Frozen at a moment of its own, which seeds the games.
inline Child at_moment(std::time_t start) { return on_clock(model::faketime_at(start)); }
// For inputs with hundreds of pauses: a second lasts 10 microseconds.
inline const std::string kFastest = texts::clock_running("100000");

inline const std::string kUtf8 = "C.UTF-8";
inline const std::string kPlainC = "C";
// In a locale: LANG, with nothing that would override it.
inline Child in_locale(const std::string& locale, std::string faketime = texts::kFrozenClock) {
  Child c = on_clock(std::move(faketime));
  c.env = {{"LANG", locale}};
  c.unset_env = {"LC_ALL", "LC_CTYPE"};
  return c;
}
// Russian in a character set of a byte each (CP1251, KOI8-R, ISO-8859-5),
// made once with localedef in the build tree (LOCPATH): the first test that
// needs it makes it aside and moves it in whole.
inline Child in_single_byte_locale(const std::string& charmap) {
  const std::string dir = SERVISY_TEST_LOCALES, name = "ru_RU." + charmap;
  if (access((dir + "/" + name).c_str(), F_OK) != 0) {
    const std::string aside = dir + "/." + name + "." + std::to_string(getpid());
    std::system(("mkdir -p '" + dir + "' && localedef -c -i ru_RU -f " + charmap + " '" + aside + "' >/dev/null 2>&1")
                    .c_str());
    // another test may have moved its own in first
    if (std::rename(aside.c_str(), (dir + "/" + name).c_str()) != 0) std::system(("rm -rf '" + aside + "'").c_str());
  }
  Child c = in_locale(name);
  c.env.push_back({"LOCPATH", dir});
  return c;
}

#ifdef WINE_LOADER
// The program under wine, in the tests' own prefix (made by the
// windows_prefix fixture), on the tests' frozen clock.
inline Child under_wine(std::vector<std::pair<std::string, std::string>> env = {},
                        const std::string& clock = texts::kFrozenClock) {
  env.insert(env.begin(), {{"WINEPREFIX", WINE_PREFIX}, {"WINEDEBUG", "-all"}, {"LANG", "C.UTF-8"}});
  return {.argv = {WINE_LOADER, WINDOWS_EXE}, .env = std::move(env), .faketime = clock};
}
#endif

// The program in its own terminal, driven as a person at the keyboard.
class Session : public Terminal {
 public:
  explicit Session(const Child& child = on_clock(), int columns = kCols, int rows = kRows)
      : Terminal(child, columns, rows) {}
  explicit Session(std::time_t start) : Session(at_moment(start)) {}
};

// The servisy started inside the terminal session `session` (other tests
// run their own servisy at the same time, in other sessions).
inline std::optional<pid_t> servisy_in_session(pid_t session) { return harness::find_in_session(session, "servisy"); }

// ---------------------------------------------------------------------------
// Waits that belong to the tests alone.

// The program has the terminal in key mode: what is typed now waits for
// the program's own reads (before, the terminal's line discipline would
// take it).
inline void await_key_mode(Terminal& s) {
  await(s, "the terminal in key mode", [&] { return harness::in_key_mode(s); });
}

// The menu shown anew since the raw output was last cleared, and waiting.
inline void await_menu_again(Terminal& s) {
  await(s, "the menu", [&] { return s.raw().find(texts::kBottomRule) != std::string::npos && harness::at_menu(s); });
}

// From the closing of an entertainment back to the menu.
inline void carry_on(Terminal& s) {
  await_text(s, texts::kContinue);
  s.clear_raw();
  s.send(" ");
  await_menu_again(s);
}

// Types a line into the read that follows the prompt at row r.
inline void type_line_at(Terminal& s, int r, const std::string& text) {
  await(s, "a line read after the prompt on row " + std::to_string(r),
        [&] { return harness::at_line_read(s, "->") && s.cursor().row == r; });
  s.send(text + "\r");
}

// Watches the program until `text` shows: the longest sleep it was seen in
// on the way, or nullopt if it never slept.
inline std::optional<std::chrono::nanoseconds> sleep_before(Terminal& s, std::string_view text) {
  std::optional<std::chrono::nanoseconds> longest;
  await(s, "\"" + std::string(text) + "\"", [&] {
    if (auto span = harness::asleep_for(s); span && (!longest || *span > *longest)) longest = span;
    return s.screen_text().find(text) != std::string::npos;
  });
  return longest;
}

// ---------------------------------------------------------------------------
// What the screen and the bytes show.

// Every tick of the countdown begins with this move.
inline const std::string kTickMove = "\x1b[3;1H";

// The name in the greeting, also where the greeting wraps.
inline std::string greeted_name(const Terminal& s) {
  const std::string start = "Privetstvuy ";
  int r = find_row(s, start);
  if (r == 0) return "(no greeting)";
  // A full row goes on in the next (the row's text is UTF-8).
  auto full = [](const std::string& row) {
    return std::count_if(row.begin(), row.end(), [](char c) { return (c & 0xc0) != 0x80; }) == Terminal::kCols;
  };
  std::string text = s.row(r);
  while (full(s.row(r)) && r < Terminal::kRows) text += s.row(++r);
  std::size_t end = text.find("!Vam");
  return end == std::string::npos ? text : text.substr(start.size(), end - start.size());
}

// Two menus on the screen: the one before the key and the one after it.
inline bool menu_shown_again(const Terminal& s) {
  return s.screen_text().find(texts::kBottomRule) != s.screen_text().rfind(texts::kBottomRule);
}

// Modes as found, cursor shown, release bytes last (or just before the terminal's own "^C" echo, if allowed).
inline void expect_terminal_given_back(const Terminal& s, bool ctrl_c_echo_may_follow) {
  expect_same_modes(s.modes_before(), s.slave_modes());
  EXPECT_TRUE(s.cursor_visible());
  std::string raw = s.raw();
  if (ctrl_c_echo_may_follow && raw.ends_with("^C")) raw.resize(raw.size() - 2);
  EXPECT_TRUE(raw.ends_with(texts::kRelease)) << "ends with " << visible(raw);
}
