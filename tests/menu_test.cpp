// The greeting and the menu as a person sees them in an 80x25 terminal, the
// same session through pipes, and the terminal the program leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "expect.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"

namespace {

using harness::Child;
using harness::palette;
using harness::Pos;
using harness::Terminal;
using texts::greeting;
using texts::kChoiceError;
using texts::kContinue;
using texts::kFrozenDate;
using texts::kMenuRows;
using texts::kNamePrompt;

void expect_menu_at(const Terminal& s, int top, const std::string& date) {
  EXPECT_EQ(s.row(top), date) << "date line, row " << top;
  for (std::size_t i = 0; i < kMenuRows.size(); ++i) {
    int r = top + 1 + static_cast<int>(i);
    EXPECT_EQ(s.row(r), kMenuRows[i]) << "row " << r;
  }
}

bool row_in_default_colour(const Terminal& s, int r) {
  for (int c = 1; c <= Terminal::kCols; ++c)
    if (s.cell(r, c).fg != harness::kDefaultColour) return false;
  return true;
}

TEST(MenuScreen, StartUpScreenRowByRow) {
  // Text already on the screen shows whether the program clears it.
  Child child = harness::shell("printf 'left over\\n'; exec '" SERVISY_BINARY "'");
  child.faketime = texts::kFrozenClock;
  Session s(child);
  reach(s, Where::name_prompt);
  EXPECT_EQ(s.screen_text(), kNamePrompt + "\n" + std::string(Terminal::kRows - 1, '\n'));
  for (int c = 1; c <= static_cast<int>(kNamePrompt.size()); ++c)
    EXPECT_EQ(s.cell(1, c).fg, palette(2)) << "column " << c;
  EXPECT_EQ(s.cursor(), (Pos{1, 20}));

  s.send("Ivan\r");
  reach(s, Where::menu);
  EXPECT_EQ(s.row(1), kNamePrompt + "Ivan");
  EXPECT_EQ(s.row(2), "");
  EXPECT_EQ(s.row(3), greeting("Ivan"));
  expect_menu_at(s, 4, kFrozenDate);
  for (int r = 3; r <= 11; ++r) EXPECT_TRUE(row_in_default_colour(s, r)) << "row " << r;
  EXPECT_EQ(s.cursor(), (Pos{12, 1}));

  s.send("7");
  await_row(s, 12, "7");
  EXPECT_EQ(s.cell(12, 1).fg, palette(2));
}

TEST(MenuScreen, WrongChoiceBeepsPausesAndShowsTheMenuAgain) {
  Session s;
  reach(s, Where::menu);
  s.send("7");
  await_row(s, 13, kChoiceError);
  EXPECT_EQ(s.bells(), 3);
  // A second's pause, seen as the sleep the program asked for.
  auto slept = sleep_before(s, kContinue);
  ASSERT_TRUE(slept.has_value()) << "no pause before the continue prompt";
  EXPECT_GE(*slept, std::chrono::milliseconds(900));
  EXPECT_LE(*slept, std::chrono::milliseconds(1000));
  await_row(s, 15, kContinue);
  EXPECT_EQ(s.bells(), 4);
  EXPECT_EQ(s.row(14), "");

  s.send("x");
  await_row(s, 23, texts::kBottomRule);
  expect_menu_at(s, 16, kFrozenDate);
  EXPECT_EQ(s.cursor(), (Pos{24, 1}));
  EXPECT_EQ(s.bells(), 4);
}

TEST(MenuScreen, MenuAgainShowsTheStartTimeNotTheTimeNow) {
  Session s(on_clock(texts::kFastClock));
  reach(s, Where::menu);
  const std::string first = s.row(4);
  EXPECT_EQ(first.rfind(texts::kFrozenDate.substr(0, 15), 0), 0u) << first;
  // The wrong key's pause is a second of the child's fast clock: the menu
  // comes again at a later second, and must still show the first one.
  s.send("7");
  await_row(s, 15, kContinue);
  s.send("x");
  reach(s, Where::menu);
  EXPECT_EQ(s.row(23), texts::kBottomRule);
  EXPECT_EQ(s.row(16), first);
}

TEST(MenuScreen, FiveAsFirstChoiceEndsAtOnce) {
  // A thousand times slower: a pause before the end, even a short one,
  // would outlast the wait for the exit.
  Session s(on_clock(texts::clock_running("0.001")));
  reach(s, Where::menu);
  s.send("5");
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_EQ(s.row(12), "5");
  EXPECT_EQ(s.cell(12, 1).fg, palette(2));
  EXPECT_EQ(s.raw().find(kContinue), std::string::npos);
  EXPECT_EQ(s.bells(), 0);
}

TEST(MenuScreen, GreetsWithTheNameAsTyped) {
  std::string long_name;
  for (int i = 0; i < 300; ++i) long_name += static_cast<char>('a' + i % 26);
  struct Case {
    const char* what;
    std::string typed, greeted;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"300 characters", long_name, long_name.substr(0, 254)},
  };
  // A run of n characters from column 1 takes this many rows.
  auto rows = [](std::size_t n) { return static_cast<int>((n + Terminal::kCols - 1) / Terminal::kCols); };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    reach(s, Where::name_prompt);
    s.send(c.typed + "\r");
    reach(s, Where::menu);
    // The echoed line, its line end, then the greeting after its own "\n".
    const int first = rows(kNamePrompt.size() + c.typed.size()) + 2;
    const std::string expected = greeting(c.greeted);
    const int last = first + rows(expected.size()) - 1;
    std::string shown;
    for (int r = first; r <= last; ++r) shown += s.row(r);
    EXPECT_EQ(s.row(first - 1), "");
    EXPECT_EQ(shown, expected);
    expect_menu_at(s, last + 1, kFrozenDate);
    // Had the rest of the line stayed for the menu, its letters would be
    // wrong choices, and this "5" would only answer the continue prompt.
    s.send("5");
    expect_exit_code(s.wait_exit(), 0);
    EXPECT_EQ(s.row(last + 9), "5");
    EXPECT_EQ(s.screen_text().find(kChoiceError), std::string::npos);
  }
}

// Typed into the terminal in a UTF-8 locale, the name comes back exactly as
// its bytes were typed.
TEST(MenuScreen, GreetsWithAUtf8NameByteForByte) {
  const std::string name = "Иван Ёжиков";
  Session s(in_locale(kUtf8));
  reach(s, Where::name_prompt);
  s.send(name + "\r");
  reach(s, Where::menu);
  const std::string& raw = s.raw();
  EXPECT_NE(raw.find("\nPrivetstvuy " + name + "!Vam"), std::string::npos) << visible(raw);
  EXPECT_EQ(s.row(3), greeting(name));
}

// Every key of the PC that gives two codes, in the forms terminals send it.
TEST(MenuScreen, AKeyOfTwoCodesIsOneWrongChoiceAndAnswersTheContinuePrompt) {
  struct Case {
    const char* what;
    std::string keys;
  };
  const Case cases[] = {
      {"up", "\x1b[A"},
      {"F1, linux console", "\x1b[[A"},
      {"F13: Shift+F1, linux console", "\x1b[25~"},
      {"Ctrl+Up, xterm", "\x1b[1;5A"},
      {"Shift+F5, xterm", "\x1b[15;2~"},
      {"Ctrl+Delete, rxvt", "\x1b[3^"},
      {"Alt+Up, Esc before it", "\x1b\x1b[A"},
      {"Alt+x", "\x1bx"},
      {"Alt+[ and nothing after it", "\x1b["},
      {"Alt+O and nothing after it", "\x1bO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    reach(s, Where::menu);
    s.send(c.keys);
    // Its second code is the key for the continue prompt: no other key needed.
    await_row(s, 23, texts::kBottomRule);
    EXPECT_EQ(s.row(12), "");  // code 0 shows nothing
    EXPECT_EQ(s.row(13), kChoiceError);
    EXPECT_EQ(s.row(15), kContinue);
    expect_menu_at(s, 16, kFrozenDate);
    EXPECT_EQ(s.bells(), 4);
    // Nothing of the sequence is left: the next key is a menu choice.
    s.send("5");
    expect_exit_code(s.wait_exit(), 0);
    EXPECT_EQ(s.row(24), "5");
    EXPECT_EQ(s.bells(), 4);
  }
}


// Keys typed while nobody reads them wait as in the PC's keyboard buffer:
// fifteen of them; each one more is lost with a beep. A wrong choice with
// 30 more keys typed: 15 wait, and 15 beeps. Of the 15, one answers the
// wrong choice's prompt and 14 make 7 more wrong choices, each with its
// prompt answered; then the menu waits.
TEST(KeyboardBuffer, HoldsFifteenKeysAndBeepsForEachKeyMore) {
  Session s(on_clock(texts::kFastClock));
  reach(s, Where::menu);
  s.send("7" + std::string(30, 'x'));
  reach(s, Where::menu);
  EXPECT_EQ(count(s.raw(), kChoiceError), 8u);
  EXPECT_EQ(s.bells(), 8 * 4 + 15);
  // Through a pipe nothing is lost: every key is a choice or an answer.
  auto run = harness::run_piped("Ivan\n7" + std::string(30, 'x'), {.child = on_clock(texts::kFastClock)});
  expect_exit_code(run.status, 0);
  EXPECT_EQ(count(run.output, kChoiceError), 16u);
}

TEST(MenuPiped, TranscriptIsTheTextsInOrder) {
  const std::string start = kNamePrompt + "\n";
  const std::string menu = kFrozenDate + "\n" + texts::menu_bytes();
  struct Case {
    const char* what;
    std::string input, output;
  };
  const std::vector<Case> cases = {
      {"a wrong key, any key, then 5", "Ivan\n7x5",
       start + greeting("Ivan") + "\n" + menu + "7" + texts::kChoiceErrorBytes + texts::kContinueBytes + menu + "5"},
      {"end of input in the name", "Iv", start + greeting("Iv") + "\n" + menu},
      {"end of input at the menu", "Ivan\n", start + greeting("Ivan") + "\n" + menu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto run = harness::run_piped(c.input, {.child = on_clock()});
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.output, c.output);
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    expect_exit_code(run.status, 0);
  }
}

}  // namespace
