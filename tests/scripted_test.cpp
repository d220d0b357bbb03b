// A whole session through pipes, as in `printf ... | servisy | cat`: every
// service once, then 5. The expected bytes are built from the dialogue's
// texts and the generator model, so that any stray byte (an escape
// sequence, a lost echo, a reader that takes the wrong character) shows.
// And the output piped while the keys come from a terminal, and the
// answers to --help and --version.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expect.h"
#include "generator_model.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"

namespace {

// Builds the input and the output it must give, in step.
struct Transcript {
  std::time_t start;
  std::string in;
  std::string out;

  void menu(char key) {
    out += model::date_line(start);
    out += texts::menu_bytes();
    in += key;
    out += key;  // the menu's key is echoed
  }
  void carry_on() {
    out += texts::kContinueBytes;
    in += ' ';
  }
  // A number typed key by key: every key is echoed, the line end too.
  void guess(const std::string& number) {
    out += "\n\r->";
    in += number + "\n";
    out += number + "\n";
  }
};

TEST(Scripted, AWholeSessionGivesExactlyTheDialogue) {
  // Two questions in 21, so that both answers are read.
  const std::time_t t = model::find_time([](std::time_t x) { return model::play_21(x, 2).questions() == 2; });
  SCOPED_TRACE("start " + model::faketime_at(t));
  Transcript s{t, "", ""};

  s.out += texts::kNamePrompt;
  s.in += "Ivan\n";
  s.out += "\n" + texts::greeting("Ivan") + "\n";

  // Guess: a miss, then the hidden number.
  const int n = model::hidden_number(t);
  s.menu('1');
  s.out += "\n\r" + texts::kGuessLine1 + "\n\r";
  s.out += texts::kGuessLine2;
  s.guess(std::to_string(n % 10 + 1));
  s.guess(std::to_string(n));
  s.out += "\n\r" + texts::kGuessWon;
  s.out += "\n\r" + texts::kGuessClosing;
  s.in += "q";  // the line end of the number is not the closing key
  s.carry_on();

  // 21: another card, then "n".
  const model::Game21 game = model::play_21(t, 2);
  s.menu('2');
  s.out += "\n" + texts::kDeal;
  for (int k = 0; k < game.questions(); ++k) {
    s.out += "\nU Vas " + std::to_string(game.asked_at[static_cast<std::size_t>(k)]);
    s.out += "\n\a" + texts::kQuestion;
    s.in += k + 1 == 2 ? "n\n" : "y\n";  // read as lines: no echo
  }
  s.out += "\n" + (game.player > game.computer ? texts::kWon21 : texts::kLost21);
  s.out += "\nU Vas " + std::to_string(game.player);
  s.out += "\nU komputera " + std::to_string(game.computer);
  s.out += "\n" + texts::kLeave;
  s.in += "x";
  s.carry_on();

  // The countdown: the key already waiting stops it after the first second
  // and is used up; the next one closes.
  s.menu('3');
  s.out += "\n" + texts::kWarning + "\n";
  s.out += texts::kInstruction;
  s.out += "\n0: 0\n";
  s.in += "k\n";
  s.out += "\n" + texts::kReveal;
  s.out += "\n" + texts::kLeave;
  s.carry_on();

  // The calculator: one line each, then a key.
  s.menu('4');
  s.out += "\n" + texts::kPriceAsk + "\n->";
  s.in += "2.5\n";
  s.out += "\n" + texts::kAmountAsk + "\n->";
  s.in += "3\n";
  s.out += "\nStoimost':7.50";
  s.out += "\n" + texts::kCalcLeave;
  s.in += "x";
  s.carry_on();

  s.menu('5');

  // Four closing pauses and the countdown's second are real.
  harness::PipedRun run = harness::run_piped(
      s.in, {.child = at_moment(t), .timeout_ms = 30000});
  ASSERT_FALSE(run.timed_out) << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.output, s.out);
  expect_exit_code(run.status, 0);
}

// Keys typed at a terminal with the output going to a pipe (servisy | tee
// log): what comes out is the line as edited, erasures and all, so that
// the terminal behind the pipe shows what was read.
TEST(PipedOutput, ShowsTheLinesAsEdited) {
  harness::Child c = in_locale(kPlainC);
  c.argv = {"/bin/sh", "-c", "\"$0\" | cat", SERVISY_BINARY};
  Session s(c);
  await_key_mode(s);
  s.send("Ivax\x7fn\r4");
  await_text(s, texts::kPriceAsk);
  s.send("2.55\x7f 3\r");
  await_text(s, "Stoimost':7.50");
  EXPECT_EQ(find_row(s, texts::kNamePrompt + "Ivan"), 1) << s.screen_text();
  EXPECT_NE(find_row(s, "->2.5 3"), 0) << s.screen_text();
  EXPECT_NE(find_row(s, texts::greeting("Ivan")), 0) << s.screen_text();
}

}  // namespace

// --help and --version answer on standard output and end with 0, with no
// game and nothing done to the terminal; any other argument is ignored.
TEST(Scripted, HelpAndVersionAreAnsweredWithoutAGame) {
  struct Case {
    std::vector<std::string> arguments;
    std::string starts_with;
  };
  const std::string version = std::string("servisy ") + SERVISY_VERSION + "\n";
  const Case cases[] = {
      {{"--help"}, "Usage: servisy [--help | --version]\n"},
      {{"--version"}, version},
      {{"-x", "--version", "--help"}, version},
      {{"--helpme"}, texts::kNamePrompt},
      {{"Ivan"}, texts::kNamePrompt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::vector<std::string> argv{SERVISY_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    harness::PipedRun run = harness::run_piped("", {.child = {.argv = argv, .faketime = texts::kFrozenClock}});
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.output.substr(0, c.starts_with.size()), c.starts_with);
    if (c.starts_with == version) {
      EXPECT_EQ(run.output, version);
    }
    expect_exit_code(run.status, 0);
  }
  // an answer nobody can read is a failure
  harness::PipedRun closed = harness::run_piped(
      "", {.child = harness::shell("exec '" SERVISY_BINARY "' --version >&-")});
  expect_exit_code(closed.status, 1);
  // in a terminal: the answer, and the terminal's modes as they were
  harness::Terminal s({.argv = {SERVISY_BINARY, "--help"}});
  std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status);
  expect_exit_code(*status, 0);
  EXPECT_EQ(s.raw().find('\x1b'), std::string::npos) << "no escape sequence";
  EXPECT_NE(s.screen_text().find("man 6 servisy"), std::string::npos) << s.screen_text();
  expect_same_modes(s.modes_before(), s.slave_modes());
}
