// What the keyboard tests share: a program in a locale, the terminal in
// key mode, the greeted name, and the countdown's ticks in the bytes.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "expect.h"
#include "proc.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace keyboard {

using harness::Child;
using harness::Pos;
using harness::Terminal;
using texts::greeting;
using texts::kNamePrompt;

inline const std::string kUtf8 = "C.UTF-8";
inline const std::string kPlainC = "C";

inline Child in_locale(const std::string& locale, std::string faketime = texts::kFrozenClock) {
  return Child{.env = {{"LANG", locale}}, .unset_env = {"LC_ALL", "LC_CTYPE"}, .faketime = std::move(faketime)};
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

// The program has the terminal in key mode: what is typed now waits for
// the program's own reads (before, the terminal's line discipline would
// take it).
inline void await_key_mode(Terminal& s) {
  await(s, "the terminal in key mode", [&] { return (s.slave_modes().c_lflag & ICANON) == 0; });
}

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

// The name typed as soon as the terminal is in key mode, and the menu
// waiting for its key.
inline void reach_menu_by_keys(Terminal& s) {
  await_key_mode(s);
  s.send("Ivan\r");
  await_text(s, texts::kBottomRule);
  settle(s);
}

// The guessing game's first prompt, waiting for the first guess.
inline void reach_guessing(Terminal& s) {
  await_key_mode(s);
  s.send("Ivan\r1");
  await_text(s, texts::kGuessLine2);
  settle(s);
}

// Every tick of the countdown begins with this move.
inline const std::string kTickMove = "\x1b[3;1H";
// The countdown's tick "0: n" has been written. It is awaited in the bytes,
// not on the screen, where the next tick may replace it before a test on a
// loaded machine gets to look.
inline void await_tick(Terminal& s, int second) {
  const std::string tick = texts::tick(second) + "\r\n";
  await(s, "the tick \"" + tick + "\"", [&] { return s.raw().find(tick) != std::string::npos; });
}

// Two menus on the screen: the one before the key and the one after it.
inline bool menu_shown_again(const Terminal& s) {
  return s.screen_text().find(texts::kBottomRule) != s.screen_text().rfind(texts::kBottomRule);
}

}  // namespace keyboard
