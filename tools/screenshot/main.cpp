// servisy_screenshot <program> <output.svg>: plays a short session with the
// program in an 80x25 terminal on a frozen clock and draws the screen it
// ends on, for the README. The same program gives the same file.
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "generator_model.h"
#include "pty_terminal.h"
#include "svg.h"
#include "texts.h"
#include "waiting.h"

namespace {


void expect(bool ok, const harness::Terminal& screen, const std::string& what) {
  if (ok) return;
  throw std::runtime_error("the program did not show " + what + "; the screen was:\n" + screen.screen_text());
}

screenshot::Picture play(const std::string& program) {
  // NO_COLOR in the caller's environment must not take the colours out.
  // The frozen clock is the model's base time: the second guess below wins.
  const int hidden = model::hidden_number(model::kBaseTime);
  harness::Terminal s(harness::Child{.argv = {program}, .unset_env = {"NO_COLOR"}, .faketime = texts::kFrozenClock});
  expect(s.wait_until([&] { return harness::at_name_prompt(s); }), s, "the name prompt");
  s.send("Ivan\r");
  expect(s.wait_until([&] { return harness::at_menu(s); }), s, "the menu");
  s.send("1");
  expect(s.wait_until([&] { return harness::at_line_read(s, "->"); }), s, "the guessing game");
  s.send(hidden == 7 ? "6\r" : "7\r");  // a miss
  expect(s.wait_until([&] { return s.cursor().row == 5 && harness::at_line_read(s, "->"); }), s,
         "the second attempt");
  s.send(std::to_string(hidden) + "\r");
  expect(s.wait_until([&] { return harness::waiting_at(s, texts::kGuessClosing); }), s, "the win");
  s.send(" ");
  expect(s.wait_until([&] { return harness::waiting_for_input(s) && s.wait_for(texts::kContinue, 0); }), s,
         "the continue prompt");
  s.send(" ");
  // The menu again under the game, and the cursor waiting for a choice.
  expect(s.wait_until([&] { return harness::at_menu(s) && s.cursor().row == 17; }), s, "the menu under the game");
  screenshot::Picture picture = screenshot::capture(s, "servisy in an 80x25 terminal: a won guessing game and the menu");
  s.send("5");
  s.wait_exit();
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <program> <output.svg>\n", argv[0]);
    return 2;
  }
  try {
    std::string svg = screenshot::render_svg(play(argv[1]));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
