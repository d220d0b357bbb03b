// The end of input at every read, in scripted mode: a normal end, at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "expect.h"
#include "generator_model.h"
#include "piped_texts.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"

namespace {

using harness::PipedRun;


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
    PipedRun run = harness::run_piped("Ivan\n5", {.child = on_clock(texts::kFastClock)});
    least = std::min(least, cpu_ms(run.usage));
  }
  return least;
}

void expect_ends_cleanly(const EndCase& c, double start_and_exit_ms) {
  SCOPED_TRACE(c.where + ": input \"" + visible(c.input) + "\"");
  PipedRun run = harness::run_piped(c.input, {.child = on_clock(c.clock)});
  ASSERT_FALSE(run.timed_out) << visible(run.output);
  expect_exit_code(run.status, 0);
  EXPECT_TRUE(std::regex_search(run.output, std::regex("(" + c.tail + ")$"))) << visible(run.output);
  // A loaded machine now and then charges a run far more than its work (the
  // sanitizers' exit, scheduled out); a spin costs as much every time. The
  // least of three runs is the program's.
  double least = cpu_ms(run.usage);
  for (int again = 0; again < 2 && least >= start_and_exit_ms + 30.0; ++again)
    least = std::min(least, cpu_ms(harness::run_piped(c.input, {.child = on_clock(c.clock)}).usage));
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
      {"the guessing game's last key", i + "10\n0\n0\n", lit(kGuessClosingBytes)},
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

}  // namespace
