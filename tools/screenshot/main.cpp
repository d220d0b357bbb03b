// servisy_screenshot <program> <output.svg>: plays a short session with the
// program in an 80x25 terminal on a frozen clock and draws the screen it
// ends on, for the README. The same program gives the same file.
#include <termios.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "pty_screen.h"
#include "svg.h"

namespace {

// At this moment the guessing game hides 4 (the seed's low 16 bits through
// the generator), so the second guess below wins.
const std::string kClock = "2026-12-22 10:00:00";
const std::string kRule(67, '-');

void expect(bool ok, const harness::Screen& screen, const std::string& what) {
  if (ok) return;
  throw std::runtime_error("the program did not show " + what + "; the screen was:\n" + screen.screen_text());
}

screenshot::Picture play(const std::string& program) {
  // NO_COLOR in the caller's environment must not take the colours out.
  harness::Screen s(harness::Child{.argv = {program}, .unset_env = {"NO_COLOR"}, .faketime = kClock});
  expect(s.wait_for("Vvedite vashe imya:"), s, "the name prompt");
  s.send("Ivan\r");
  expect(s.wait_row(11, kRule), s, "the menu");
  s.send("1");
  expect(s.wait_for("Vi dolgni ugadat ego za 3 popitki."), s, "the guessing game");
  s.send("7\r");
  expect(s.wait_row(5, "->"), s, "the second attempt");
  s.send("4\r");
  expect(s.wait_for("Dlya zaversheniya nazmi lybyy knopky..."), s, "the win");
  s.send(" ");
  expect(s.wait_for("Dlya prodolgeniya nazhmite lubyu klavishu"), s, "the continue prompt");
  s.send(" ");
  // The menu again under the game, and the cursor waiting for a choice.
  expect(s.wait_until([&] { return s.row(16) == kRule && s.cursor() == harness::Pos{17, 1}; }), s,
         "the menu under the game");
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
