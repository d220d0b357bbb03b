// One short session (name, a wrong key, the continue key, a won guessing
// game, "5") in the terminal under each environment that changes how the
// program writes: colours, NO_COLOR's blink-only form, and no escape
// sequences at all for a dumb or unnamed terminal.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "expect.h"
#include "generator_model.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"

namespace {

using harness::Child;
using harness::colour_sgrs;
using harness::Colour;
using harness::kDefaultColour;
using harness::palette;
using harness::Terminal;

using texts::kChoiceError;
using texts::kContinue;
using texts::kGuessClosing;
using texts::kGuessLine1;
using texts::kGuessLine2;
using texts::kGuessWon;
using texts::kNamePrompt;
const std::string& kLastMenuLine = texts::kChoices.back();

enum class Form {
  colours,    // SGR colours and blink, clear screen, cursor control
  blink_only, // NO_COLOR: the same without a single colour
  plain,      // no escape sequence at all
};

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset_env;
  Form form;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// NO_COLOR is taken out wherever the row does not set it, so that the
// tester's own environment cannot change the expected form.
const std::vector<Case> kCases = {
    {"Xterm256Colours", {{"TERM", "xterm-256color"}}, {"NO_COLOR"}, Form::colours},
    {"NoColorSet", {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, {}, Form::blink_only},
    {"NoColorEmpty", {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, {}, Form::colours},
    {"TermDumb", {{"TERM", "dumb"}}, {"NO_COLOR"}, Form::plain},
    {"TermUnset", {}, {"TERM", "NO_COLOR"}, Form::plain},
};


// "" when every cell of row r from column `from` through `to` has this
// foreground and blink; otherwise the first cell that differs.
std::string cells_differ(const Terminal& s, int r, int from, int to, Colour fg, bool blink) {
  for (int c = from; c <= to; ++c) {
    harness::Cell cell = s.cell(r, c);
    if (cell.fg != fg || cell.blink != blink)
      return "row " + std::to_string(r) + " column " + std::to_string(c) + " '" + cell.text +
             "': fg " + testing::PrintToString(cell.fg) + (cell.blink ? ", blinking" : ", steady");
  }
  return "";
}

class OutputForms : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    Child child = on_clock();
    child.env = c.env;
    child.unset_env = c.unset_env;
    s_ = std::make_unique<Session>(child);
  }

  Terminal& s() { return *s_; }
  Form form() const { return GetParam().form; }
  bool escapes() const { return form() != Form::plain; }
  bool colours() const { return form() == Form::colours; }
  // What a console-direct text in this colour shows as.
  Colour shown(int index) const { return colours() ? palette(index) : kDefaultColour; }

  // Counts in the raw output, which scrolling cannot take away.
  void await_sent(const std::string& text, int times) {
    await(s(), std::to_string(times) + " x \"" + text + "\"", [&] { return count(s().raw(), text) >= static_cast<std::size_t>(times); });
  }

  std::unique_ptr<Session> s_;
};

TEST_P(OutputForms, SessionBytesAndScreen) {
  // The frozen clock is the model's base time, so the game's seed is known.
  const int hidden = model::hidden_number(model::kBaseTime);
  const int miss = hidden % 10 + 1;

  reach(s(), Where::name_prompt);
  EXPECT_EQ(cells_differ(s(), 1, 1, static_cast<int>(kNamePrompt.size()), shown(2), false), "") << "name prompt";
  s().send("Ivan\r");
  await_sent(kLastMenuLine, 1);
  await_sent(texts::kBottomRule, 1);

  // A single key, no Enter: the menu reads keys one at a time in every form.
  s().send("x");
  await_text(s(), kChoiceError);
  {
    const int error = find_row(s(), kChoiceError);
    ASSERT_NE(error, 0);
    // The key's echo, once (the terminal's own echo is off), in the colour
    // the prompt left.
    EXPECT_EQ(s().row(error - 1), "x");
    EXPECT_EQ(cells_differ(s(), error - 1, 1, 1, shown(2), false), "") << "the key's echo";
  }
  await_sent(kContinue, 1);
  s().send(" ");
  await_sent(kLastMenuLine, 2);

  s().send("1");
  await_text(s(), kGuessLine2);
  if (escapes()) {
    // The game cleared the screen and begins one row down.
    EXPECT_EQ(s().row(1), "");
    EXPECT_EQ(s().row(2), kGuessLine1);
    EXPECT_EQ(s().row(3), kGuessLine2);
  } else {
    // Nothing can clear it: the menu is still there above the game.
    EXPECT_NE(s().screen_text().find(kLastMenuLine), std::string::npos) << s().screen_text();
  }

  s().send(std::to_string(miss) + "\r");
  await(s(), "the second attempt", [&] { return count(s().screen_text(), "\n->\n") >= 1; });
  s().send(std::to_string(hidden) + "\r");
  await_text(s(), kGuessClosing);

  const int won = find_row(s(), kGuessWon);
  ASSERT_NE(won, 0) << s().screen_text();
  // Blinking red; NO_COLOR keeps the blink.
  EXPECT_EQ(cells_differ(s(), won, 2, static_cast<int>(kGuessWon.size()), shown(1), escapes()), "") << "the win";
  ASSERT_EQ(s().row(won + 1), kGuessClosing);
  EXPECT_EQ(cells_differ(s(), won + 1, 2, static_cast<int>(kGuessClosing.size()), kDefaultColour, false), "")
      << "the closing line: light grey, the terminal's own colour";

  s().send(" ");
  await_sent(kContinue, 2);
  s().send(" ");
  await_sent(kLastMenuLine, 3);
  s().send("5");
  ASSERT_NO_FATAL_FAILURE(expect_exit_code(s().wait_exit(), 0)) << "on 5";

  const std::string& raw = s().raw();
  SCOPED_TRACE("raw: " + visible(raw, std::string::npos));
  std::vector<std::string> sgrs = colour_sgrs(raw);
  switch (form()) {
    case Form::colours:
      EXPECT_FALSE(sgrs.empty()) << "no colour sequence found at all";
      EXPECT_NE(raw.find("\x1b[32m" + kNamePrompt + "\x1b[m"), std::string::npos) << "green name prompt";
      EXPECT_NE(raw.find("\x1b[31;5m" + kGuessWon + "\x1b[m"), std::string::npos) << "blinking red win";
      // light grey on black: the terminal's own colours, no sequence at all
      EXPECT_NE(raw.find(kGuessClosing), std::string::npos) << "the closing line";
      EXPECT_EQ(raw.find("\x1b[37m"), std::string::npos) << "light grey given as grey";
      break;
    case Form::blink_only:
      EXPECT_TRUE(sgrs.empty()) << "first colour sequence: " << (sgrs.empty() ? "" : visible(sgrs.front()));
      EXPECT_NE(raw.find(kNamePrompt), std::string::npos);
      EXPECT_NE(raw.find("\x1b[5m" + kGuessWon + "\x1b[m"), std::string::npos) << "blink without colour";
      break;
    case Form::plain:
      EXPECT_EQ(raw.find('\x1b'), std::string::npos) << "an escape byte at " << raw.find('\x1b');
      for (const std::string& text : {kNamePrompt, kChoiceError, kContinue, kGuessLine1, kGuessWon, kGuessClosing})
        EXPECT_NE(raw.find(text), std::string::npos) << text;
      break;
  }
  if (escapes()) {
    EXPECT_NE(raw.find("\x1b[H\x1b[2J"), std::string::npos) << "clear screen";
    EXPECT_NE(raw.find("\x1b" "D"), std::string::npos) << "line feed in the same column (index)";
    EXPECT_NE(raw.find("\x1b[?25h"), std::string::npos) << "cursor shown on the way out";
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, OutputForms, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
