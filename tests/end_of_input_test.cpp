// The end of input at every read, in scripted mode: a normal end, at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <fstream>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "expect.h"
#include "faketime.h"
#include "generator_model.h"
#include "proc.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"
#include "robustness.h"

namespace {

using namespace robustness;

// ---------------------------------------------------------------------------
// End of input at every read, in scripted mode.

struct EndCase {
  std::string where;
  std::string input;
  std::string tail;  // regular expression for the end of the output
  std::string clock = texts::kFastClock;
};

// CPU time of a run that ends at once: what the start and the exit cost
// (most of it the sanitizers' runtime), to measure the rest against.
double start_and_exit_cpu_ms() {
  double least = 1e9;
  for (int k = 0; k < 3; ++k) {
    PipedRun run = harness::run_piped("Ivan\n5", {.child = servisy_at(texts::kFastClock)});
    least = std::min(least, cpu_ms(run.usage));
  }
  return least;
}

void expect_ends_cleanly(const EndCase& c, double start_and_exit_ms) {
  SCOPED_TRACE(c.where + ": input \"" + visible(c.input) + "\"");
  PipedRun run = harness::run_piped(c.input, {.child = servisy_at(c.clock)});
  ASSERT_FALSE(run.timed_out) << visible(run.output);
  expect_exit_code(run.status, 0);
  EXPECT_TRUE(std::regex_search(run.output, std::regex("(" + c.tail + ")$"))) << visible(run.output);
  // A loaded machine now and then charges a run far more than its work (the
  // sanitizers' exit, scheduled out); a spin costs as much every time. The
  // least of three runs is the program's.
  double least = cpu_ms(run.usage);
  for (int again = 0; again < 2 && least >= start_and_exit_ms + 30.0; ++again)
    least = std::min(least, cpu_ms(harness::run_piped(c.input, {.child = servisy_at(c.clock)}).usage));
  EXPECT_LT(least, start_and_exit_ms + 30.0) << "the run that ends at once: " << start_and_exit_ms << " ms";
}

TEST(EndOfInput, EndsNormallyWhereverItComes) {
  const std::string i = "Ivan\n";
  auto lit = regex_literal;
  std::vector<EndCase> cases = {
      // No line at all: no greeting, no menu.
      {"the name, nothing typed", "", "^" + lit(texts::kNamePrompt)},
      {"the name, half typed", "Iv", lit(texts::greeting("Iv") + "\n") + "[\\s\\S]*" + lit(kMenuRule)},
      {"the menu key", i, lit(kMenuRule)},
      {"the continue key", i + "7", lit("7" + texts::kChoiceErrorBytes + texts::kContinueBytes)},
      {"the menu key again", i + "7k", lit(texts::kContinueBytes) + "[\\s\\S]*" + lit(kMenuRule)},
      {"the first guess", i + "1", lit(texts::kGuessLine2 + kGuessPrompt)},
      {"inside the first guess", i + "10", lit(kGuessPrompt + "0")},
      {"the second guess", i + "10\n", lit(kGuessPrompt + "0\n" + kGuessPrompt)},
      {"the third guess", i + "10\n0\n", lit(kGuessPrompt + "0\n" + kGuessPrompt + "0\n" + kGuessPrompt)},
      {"the guessing game's last key", i + "10\n0\n0\n", lit(kGuessClosing)},
      {"the guessing game's closing key given", i + "10\n0\n0\nk", lit(texts::kContinueBytes)},
      {"the countdown's timer", i + "3", lit("\n0:") + "[ 0-9]{2}\n"},
      {"the countdown's second key", i + "3k", lit(kTimerClosing)},
      {"the countdown's keys given", i + "3kk", lit(texts::kContinueBytes)},
      {"the first number", i + "4", lit(kPricePrompt)},
      {"inside the first number", i + "42", lit(kAmountPrompt)},
      {"the second number", i + "42\n", lit(kAmountPrompt)},
      {"inside the second number", i + "42\n3", lit("Stoimost':6.00" + kCalcClosing)},
      {"the calculator's closing key", i + "42\n3\n", lit("Stoimost':6.00" + kCalcClosing)},
      {"the calculator's closing key given", i + "42\n3\nk", lit(texts::kContinueBytes)},
      {"the game of 21's closing key after n", i + "2n\n", lit("\nU komputera ") + "[0-9]+" + lit(kCardsClosing)},
      {"the game of 21's keys given", i + "2n\nk", lit(texts::kContinueBytes)},
  };
  // Every answer of 21: a start time (frozen: the seed must be known) whose
  // game asks at least three times when the answer is always "y".
  std::time_t t = model::find_time([](std::time_t s) { return model::play_21(s, 0).questions() >= 3; });
  int questions = model::play_21(t, 0).questions();
  std::string answers;
  for (int q = 1; q <= questions; ++q) {
    std::string n = std::to_string(q);
    cases.push_back({"answer " + n + " of 21", i + "2" + answers, lit(kCardsQuestion), model::faketime_at(t)});
    cases.push_back({"the line end of answer " + n + " of 21", i + "2" + answers + "y", lit(kCardsQuestion),
                     model::faketime_at(t)});
    answers += "y\n";
  }
  cases.push_back({"the closing key after every answer of 21", i + "2" + answers,
                   lit("\nU komputera ") + "[0-9]+" + lit(kCardsClosing), model::faketime_at(t)});
  const double start_and_exit_ms = start_and_exit_cpu_ms();
  for (const auto& c : cases) expect_ends_cleanly(c, start_and_exit_ms);
}

// A failed write or read is not an end of input: the program says what
// failed in one line on standard error and ends with status 1, so that a
// script can tell a lost transcript from a good one.
TEST(Failures, AFailedWriteOrReadEndsWithAMessageAndStatus1) {
  struct Case {
    const char* name;
    std::string redirections;  // for the program, in sh
    std::string message;       // on standard error; "" for none
    int status;
  };
  const Case cases[] = {
      {"a full disk", ">/dev/full", "servisy: cannot write the output: No space left on device\n", 1},
      {"a closed output", ">&-", "servisy: cannot write the output: Bad file descriptor\n", 1},
      {"the input a directory", "</ >/dev/null", "servisy: cannot read the input: Is a directory\n", 1},
      {"a closed input", "<&- >/dev/null", "servisy: cannot read the input: Bad file descriptor\n", 1},
      {"the end of input is no failure", "</dev/null >/dev/null", "", 0},
      // as nohup leaves them: the line after the prompt, not at its end
      {"the output and the errors in one file", "</ >E 2>&1",
       "Vvedite vashe imya:\nservisy: cannot read the input: Is a directory\n", 1},
  };
  char dir_template[] = "/tmp/servisy-failures-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string errors = std::string(dir_template) + "/stderr";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No libfaketime here: its own files would take the closed descriptors.
    // E: the errors' file; standard error goes there unless told otherwise
    std::string redirections = c.redirections;
    if (std::size_t at = redirections.find('E'); at != std::string::npos) redirections.replace(at, 1, "'" + errors + "'");
    else redirections += " 2>'" + errors + "'";
    Child child = harness::shell("exec '" SERVISY_BINARY "' " + redirections);
    PipedRun run = harness::run_piped("Ivan\n5", {.child = child});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, c.status);
    std::ifstream said(errors);
    std::string text((std::istreambuf_iterator<char>(said)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.message);
  }
  std::remove(errors.c_str());
  rmdir(dir_template);
}

}  // namespace
