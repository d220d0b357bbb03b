// Text wraps right after column 80, in any terminal at least 80 wide, and
// the screen scrolls at the bottom row, as the PC's did.
#include <gtest/gtest.h>

#include <string>

#include "expect.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"

namespace {

using texts::greeting;
using texts::kNamePrompt;

// ---------------------------------------------------------------------------
// The cursor wraps right after column 80, as the PC's did.

// A name that makes the greeting exactly 80 characters long.
const std::string kName35(35, 'N');

TEST(Wrap, AGreetingOfEightyCharactersLeavesTheRowBelowBlank) {
  ASSERT_EQ(greeting(kName35).size(), 80u);
  Session s(in_locale(kPlainC));
  await_key_mode(s);
  s.send(kName35 + "\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(s.row(3), greeting(kName35));
  EXPECT_EQ(s.row(4), "");
  EXPECT_EQ(s.row(5), texts::kFrozenDate);
}

struct WidthCase {
  int columns;
  bool console_wraps;
};

void PrintTo(const WidthCase& w, std::ostream* out) { *out << w.columns << " columns"; }

class WrapByWidth : public testing::TestWithParam<WidthCase> {};

// In a wider terminal the text would run on past column 80; in a narrower
// one the terminal wraps by itself and the console leaves it to it.
TEST_P(WrapByWidth, TheConsoleWrapsInAnyTerminalAtLeastEightyWide) {
  Child c = in_locale(kPlainC);
  c.argv = {"/bin/sh", "-c", "stty cols " + std::to_string(GetParam().columns) + " && exec \"$0\"", SERVISY_BINARY};
  Session s(c);
  await_key_mode(s);
  s.send(kName35 + "\r");
  await_text(s, texts::kBottomRule);
  const std::string end = "servisy:";
  std::size_t at = s.raw().find(end);
  ASSERT_NE(at, std::string::npos);
  std::string after = s.raw().substr(at + end.size(), 3);
  EXPECT_EQ(after.starts_with("\r\x1b" "D"), GetParam().console_wraps) << visible(after);
}

// The window resized while the program runs: the wrap follows its width.
TEST(WrapFollowsResize, WideningAndNarrowingTheWindow) {
  struct Case {
    int from, to;
    bool console_wraps;
  };
  for (const Case& c : {Case{40, 120, true}, Case{120, 60, false}}) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " columns");
    Session s(in_locale(kPlainC), c.from);
    await_key_mode(s);
    s.resize(c.to);
    s.send(kName35 + "\r");
    await_text(s, "servisy:");
    const std::string end = "servisy:";
    std::size_t at = s.raw().find(end);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(s.raw().substr(at + end.size(), 3).starts_with("\r\x1b" "D"), c.console_wraps)
        << visible(s.raw().substr(at));
    // Wider than 80, the greeting's first row ends at column 80 as on the PC.
    if (c.console_wraps) {
      EXPECT_EQ(s.row(find_row(s, "Privetstvuy ")).size(), 80u) << s.screen_text();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, WrapByWidth, testing::Values(WidthCase{80, true}, WidthCase{132, true},
                                                               WidthCase{60, false}),
                         [](const testing::TestParamInfo<WidthCase>& p) {
                           return std::to_string(p.param.columns);
                         });

// A tab stops every 8 columns up to column 80, as on the PC, whatever the
// terminal's width: text after it wraps after column 80 and is erased from
// where it stands.
TEST(Wrap, ATabNearColumnEightyStopsThereInAnyWidth) {
  const std::string name(55, 'a');  // after the prompt: to column 74
  for (int columns : {80, 100, 132}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    Session s(in_locale(kPlainC), columns);
    await_key_mode(s);
    s.send(name + "\tXYZ");
    settle(s);
    EXPECT_EQ(s.row(1), kNamePrompt + name + "     X");
    EXPECT_EQ(s.row(2), "YZ");
    s.send("\x7f\x7f\x7fQ");
    settle(s);
    EXPECT_EQ(s.row(1), kNamePrompt + name + "     Q");
    EXPECT_EQ(s.row(2), "");
    EXPECT_EQ(s.cursor(), (Pos{2, 1}));
  }
}

// A wide character that does not fit in column 80 goes whole to the next
// row, as terminals put it; erased, the cursor goes back to column 80.
TEST(Wrap, AWideCharacterThatDoesNotFitInColumnEightyGoesWholeToTheNextRow) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "日";  // after the prompt: columns 20 to 79
  Session s(in_locale(kUtf8));
  await_key_mode(s);
  s.send(thirty + "語");
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt + thirty);
  EXPECT_EQ(s.row(2), "語");
  EXPECT_EQ(s.cursor(), (Pos{2, 3}));
  s.send("\x7f" "X");
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt + thirty + "X");
  EXPECT_EQ(s.row(2), "");
  EXPECT_EQ(s.cursor(), (Pos{2, 1}));
}

TEST(Wrap, AKeyEchoedInColumnEightyTakesTheCursorToTheNextRow) {
  Session s(in_locale(kPlainC));
  reach(s, Where::guessing);
  const std::string digits = std::string(77, '0') + "1";  // 78 keys after "->"
  s.send(digits);
  settle(s);
  int r = find_row(s, "->");
  ASSERT_NE(r, 0) << s.screen_text();
  EXPECT_EQ(s.row(r), "->" + digits);
  EXPECT_EQ(s.cursor(), (Pos{r + 1, 1}));
  s.send("\r");
  await(s, "the second attempt", [&] { return s.row(r + 2) == "->"; });
  EXPECT_EQ(s.row(r + 1), "");
}

TEST(Wrap, AtTheBottomRowTheScreenScrolls) {
  Session s(in_locale(kPlainC));
  await_key_mode(s);
  s.send("Ivan\r");
  // Wrong keys until the menu has scrolled the screen.
  while (s.screen_text().find(texts::kTopRule) == std::string::npos || s.cursor().row < Terminal::kRows) {
    settle(s);
    s.send("x");
    await_text(s, texts::kContinue);
    settle(s);
    s.send(" ");
    settle(s);
  }
  s.send("4");
  await_text(s, texts::kPriceAsk);
  settle(s);
  const std::string price(78, '0');
  s.send(price);
  settle(s);
  EXPECT_EQ(s.row(Terminal::kRows - 1), "->" + price);
  EXPECT_EQ(s.row(Terminal::kRows), "");
  EXPECT_EQ(s.cursor(), (Pos{Terminal::kRows, 1}));
}

}  // namespace
