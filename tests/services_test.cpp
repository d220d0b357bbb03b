// The four entertainments as a person at an 80x25 terminal meets them. The
// hidden number and the cards come from the model in generator_model.h: each
// case picks the start time (the seed) that gives it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator_model.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace {

using harness::Child;
using harness::Colour;
using harness::palette;
using harness::Terminal;

using texts::guess_lost;
using texts::kAmountAsk;
using texts::kBottomRule;
using texts::kCalcLeave;
using texts::kContinue;
using texts::kDeal;
using texts::kFastClock;
using texts::kFree;
using texts::kGuessClosing;
using texts::kGuessLine1;
using texts::kGuessLine2;
using texts::kGuessWon;
using texts::kInstruction;
using texts::kLeave;
using texts::kLost21;
using texts::kPriceAsk;
using texts::kQuestion;
using texts::kReveal;
using texts::kUnused;
using texts::kWarning;
using texts::kWon21;

// Every cell of the row's text has this colour and blink.
void expect_style(const Terminal& s, int r, Colour fg, bool blink) {
  std::size_t length = s.row(r).size();
  ASSERT_GT(length, 0u) << "row " << r << " is empty";
  for (int col = 1; col <= static_cast<int>(length); ++col) {
    harness::Cell c = s.cell(r, col);
    EXPECT_EQ(c.fg, fg) << "row " << r << ", column " << col;
    EXPECT_EQ(c.blink, blink) << "row " << r << ", column " << col;
  }
}

void expect_rows_empty(const Terminal& s, int from, int to) {
  for (int r = from; r <= to; ++r) EXPECT_EQ(s.row(r), "") << "row " << r;
}

// The sessions stand at a closing prompt: it must wait for a key (a closing
// that took none goes on to the menu's pause, a sleep, and the continue
// prompt), and one key must close it.
void expect_one_fresh_key_closes(const std::vector<Session*>& sessions) {
  for (Session* g : sessions) {
    Terminal& s = *g;
    bool waits = false;
    await(s, "a wait for a key, or the pause after the closing", [&] {
      waits = harness::waiting_for_input(s);
      return waits || harness::asleep_for(s) || s.screen_text().find(kContinue) != std::string::npos;
    });
    EXPECT_TRUE(waits && s.screen_text().find(kContinue) == std::string::npos)
        << "closed without a key:\n" << s.screen_text();
  }
  for (Session* g : sessions) g->send("x");
  for (Session* g : sessions) await_text(*g, kContinue);
}
void expect_one_fresh_key_closes(Session& g) { expect_one_fresh_key_closes(std::vector<Session*>{&g}); }
void expect_one_fresh_key_closes(const std::vector<std::unique_ptr<Session>>& sessions) {
  std::vector<Session*> plain;
  for (const auto& g : sessions) plain.push_back(g.get());
  expect_one_fresh_key_closes(plain);
}

// ---------------------------------------------------------------------------
// Guess the number

void start_guess(Session& g) {
  g.send("1");
  await_row(g, 2, kGuessLine1);
  await_row(g, 4, "->");
}

// A number the game does not hide: one of 1..10 other than n.
std::string other_than(int n, int k) { return std::to_string((n + k - 1) % 10 + 1); }

TEST(Guess, ThreeMissesLoseAndOneFreshKeyCloses) {
  const int n = model::hidden_number(model::kBaseTime);
  Session s(model::kBaseTime);
  reach(s, Where::menu);
  start_guess(s);
  // The menu is gone: the game opens on a cleared screen.
  EXPECT_EQ(s.row(1), "");
  EXPECT_EQ(s.row(3), kGuessLine2);
  expect_rows_empty(s, 5, Terminal::kRows);
  expect_style(s, 2, palette(2), false);
  expect_style(s, 3, palette(2), false);

  for (int k = 1; k <= 3; ++k) {
    std::string entry = other_than(n, k);
    await_row(s, 3 + k, "->");
    s.send(entry + "\r");
    await_row(s, 3 + k, "->" + entry);
  }
  await_row(s, 7, guess_lost(n));
  await_row(s, 8, kGuessClosing);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.row(3 + k), "->" + other_than(n, k));
  expect_style(s, 7, palette(2), false);
  expect_style(s, 8, harness::kDefaultColour, false);

  // The Enter that ended the last number is not the closing key.
  expect_one_fresh_key_closes(s);
}

TEST(Guess, AHitAtTheFirstAttemptWinsInBlinkingRed) {
  struct Case {
    const char* name;
    std::function<std::string(int)> entry;  // from the hidden number
    std::optional<int> hidden;              // the number the case needs, if any
  };
  const std::vector<Case> cases = {
      {"decimal", [](int n) { return std::to_string(n); }, std::nullopt},
      {"octal 010 is 8", [](int) { return std::string("010"); }, 8},
      {"hexadecimal 0xA is 10", [](int) { return std::string("0xA"); }, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::time_t t = c.hidden ? model::find_time([&](std::time_t x) { return model::hidden_number(x) == *c.hidden; })
                             : model::kBaseTime;
    std::string entry = c.entry(model::hidden_number(t));
    Session s(t);
    reach(s, Where::menu);
    start_guess(s);
    s.send(entry + "\r");
    await_row(s, 6, kGuessClosing);
    EXPECT_EQ(s.row(4), "->" + entry);
    EXPECT_EQ(s.row(5), kGuessWon);  // and no second prompt
    expect_rows_empty(s, 7, Terminal::kRows);
    expect_style(s, 5, palette(1), true);
    expect_style(s, 6, harness::kDefaultColour, false);
  }
}

TEST(Guess, ASecondGameInTheSameRunOpensInLightGrey) {
  const int n = model::hidden_number(model::kBaseTime);
  Session s(model::kBaseTime);
  reach(s, Where::menu);
  start_guess(s);
  expect_style(s, 2, palette(2), false);
  s.send(std::to_string(n) + "\r");
  await_row(s, 6, kGuessClosing);
  s.send("x");
  carry_on(s);
  start_guess(s);
  EXPECT_EQ(s.row(3), kGuessLine2);
  expect_style(s, 2, harness::kDefaultColour, false);
  expect_style(s, 3, harness::kDefaultColour, false);
  // The frozen clock seeds the second game alike.
  s.send(std::to_string(n) + "\r");
  await_row(s, 5, kGuessWon);
}

TEST(Guess, AnEntryWithoutANumberIsAMissAndTheNextWaitsForFreshKeys) {
  const int n = model::hidden_number(model::kBaseTime);
  std::vector<std::unique_ptr<Session>> lost;
  for (const std::string entry : {"-", "abc"}) {
    SCOPED_TRACE("entry \"" + entry + "\"");
    auto g = std::make_unique<Session>(model::kBaseTime);
    reach(*g, Where::menu);
    start_guess(*g);
    Terminal& s = *g;
    bool waited = true;
    for (int k = 1; k <= 3 && waited; ++k) {
      // Whatever is left of the last entry must not be taken as this one:
      // the program waits at this prompt with nothing after it.
      settle(s);
      waited = s.row(3 + k) == "->" && s.row(4 + k) == "" && s.cursor() == harness::Pos{3 + k, 3};
      EXPECT_TRUE(waited) << "attempt " << k << " did not wait for keys:\n" << s.screen_text();
      if (waited) s.send(entry + "\r");
    }
    if (!waited) continue;
    await_row(s, 7, guess_lost(n));
    // Every key of the entry was echoed, the letters after the first too.
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(s.row(3 + k), "->" + entry) << s.screen_text();
    await_row(s, 8, kGuessClosing);
    lost.push_back(std::move(g));
  }
  expect_one_fresh_key_closes(lost);
}

TEST(Guess, ANumberBeyondSixteenBitsDoesNotWrapIntoTheHiddenOne) {
  const std::time_t t = model::find_time([](std::time_t x) { return model::hidden_number(x) == 3; });
  // Both would be 3 if only their low 16 bits were kept.
  for (const std::string entry : {"65539", "-65533"}) {
    SCOPED_TRACE(entry);
    Session s(t);
    reach(s, Where::menu);
    start_guess(s);
    s.send(entry + "\r");
    await_row(s, 5, "->");
    EXPECT_EQ(s.row(4), "->" + entry);
    // The number really is 3.
    s.send("3\r");
    await_row(s, 7, kGuessClosing);
    EXPECT_EQ(s.row(5), "->3");
    EXPECT_EQ(s.row(6), kGuessWon);
  }
}

// ---------------------------------------------------------------------------
// 21

// The rows a game leaves from the deal line on, for the player's answers.
std::vector<std::string> rows_21(const model::Game21& game, const std::vector<std::string>& answers,
                                 std::string_view verdict) {
  std::vector<std::string> rows = {std::string(kDeal)};
  for (int k = 0; k < game.questions(); ++k) {
    rows.push_back("U Vas " + std::to_string(game.asked_at[static_cast<std::size_t>(k)]));
    rows.push_back(std::string(kQuestion) + answers[static_cast<std::size_t>(k)]);
    rows.push_back("");  // the echoed line end, then the next text's "\n"
  }
  rows.push_back(std::string(verdict));
  rows.push_back("U Vas " + std::to_string(game.player));
  rows.push_back("U komputera " + std::to_string(game.computer));
  rows.push_back(std::string(kLeave));
  return rows;
}

TEST(TwentyOne, EachWayToEndAGameGivesItsVerdict) {
  struct Case {
    const char* name;
    int stop_at;  // the question answered "n"; 0: always another card
    std::function<bool(const model::Game21&)> wanted;
    std::string_view verdict;
    const char* closing_key;
  };
  using G = model::Game21;
  const std::vector<Case> cases = {
      {"player exactly 21", 0, [](const G& g) { return g.player == 21; }, kWon21, "\r"},
      {"player above 21", 0, [](const G& g) { return g.player > 21; }, kLost21, "x"},
      {"computer exactly 21, player below", 0, [](const G& g) { return g.computer == 21 && g.player < 21; }, kLost21,
       " "},
      {"computer above 21, player below", 0, [](const G& g) { return g.computer > 21 && g.player < 21; }, kWon21,
       "n"},
      {"n with the player ahead", 1, [](const G& g) { return g.questions() == 1 && g.player > g.computer; }, kWon21,
       "y"},
      {"n with equal totals", 1, [](const G& g) { return g.questions() == 1 && g.player == g.computer; }, kLost21,
       "q"},
      {"n with the player behind", 2, [](const G& g) { return g.questions() == 2 && g.player < g.computer; },
       kLost21, "7"},
  };
  // The closing pause is a real second: the sessions wait for it together.
  std::vector<std::unique_ptr<Session>> closed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // At most two questions, so that nothing scrolls away.
    std::time_t t = model::find_time([&](std::time_t x) {
      model::Game21 g = model::play_21(x, c.stop_at);
      return g.questions() <= 2 && c.wanted(g);
    });
    const model::Game21 game = model::play_21(t, c.stop_at);
    SCOPED_TRACE("start " + model::faketime_at(t));
    std::vector<std::string> answers;
    for (int k = 1; k <= game.questions(); ++k) answers.push_back(k == c.stop_at ? "n" : "y");

    auto g = std::make_unique<Session>(t);

    reach(*g, Where::menu);
    Terminal& s = *g;
    const int bells = s.bells();
    s.send("2");
    for (int k = 1; k <= game.questions(); ++k) {
      await(s, "question " + std::to_string(k),
            [&] { return s.bells() == bells + k && harness::at_line_read(s, kQuestion); });
      s.send(answers[static_cast<std::size_t>(k - 1)] + "\r");
    }
    await(s, "the wait after the closing line", [&] { return harness::waiting_at(s, kLeave); });
    EXPECT_EQ(s.bells() - bells, game.questions()) << "one bell per question";

    const int first = find_row(s, kDeal);
    ASSERT_GT(first, 0) << s.screen_text();
    const std::vector<std::string> expected = rows_21(game, answers, c.verdict);
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(s.row(first + static_cast<int>(i)), expected[i]) << "row " << first + static_cast<int>(i);
    expect_rows_empty(s, first + static_cast<int>(expected.size()), Terminal::kRows);

    s.send(c.closing_key);
    closed.push_back(std::move(g));
  }
  for (std::size_t i = 0; i < closed.size(); ++i) {
    SCOPED_TRACE(std::string(cases[i].name) + ": closing");
    await_text(*closed[i], kContinue);
  }
}

TEST(TwentyOne, TheLineEndTheCalculatorLeavesAnswersTheFirstQuestion) {
  const std::time_t t = model::find_time([](std::time_t x) { return model::play_21(x, 2).questions() == 2; });
  SCOPED_TRACE("start " + model::faketime_at(t));
  const model::Game21 game = model::play_21(t, 2);
  Session s(t);
  reach(s, Where::menu);
  s.send("4");
  await_text(s, kPriceAsk);
  type_line_at(s, find_row(s, kPriceAsk) + 1, "2 3");
  await_text(s, "Stoimost':6.00");
  s.send("x");
  carry_on(s);

  const int bells = s.bells();
  s.send("2");
  await(s, "the first question", [&] { return s.bells() == bells + 1 && harness::at_line_read(s, kQuestion); });
  // The first question took the calculator's line end as its answer and
  // now reads its own line end: the "z". Then "n" answers the second.
  s.send("zn\r");
  await(s, "the wait after the closing line", [&] { return harness::waiting_at(s, kLeave); });
  EXPECT_EQ(s.bells() - bells, 2);
  const int verdict = find_row(s, "Vi ", true);
  ASSERT_GT(verdict, 0) << s.screen_text();
  EXPECT_EQ(s.row(verdict), game.player > game.computer ? kWon21 : kLost21);
  EXPECT_EQ(s.row(verdict + 1), "U Vas " + std::to_string(game.player));
  EXPECT_EQ(s.row(verdict + 2), "U komputera " + std::to_string(game.computer));
  // The second answer was never typed, so nothing is echoed after it.
  EXPECT_EQ(s.row(verdict - 1), kQuestion);
  EXPECT_EQ(s.row(verdict - 2), "U Vas " + std::to_string(game.asked_at[1]));
  EXPECT_EQ(s.row(verdict - 4), std::string(kQuestion) + "zn");
  EXPECT_EQ(s.row(verdict - 5), "U Vas " + std::to_string(game.asked_at[0]));
}

// The end of a game of 21 as written to a pipe: verdict and both totals.
std::string end_of_21(const model::Game21& game) {
  bool won = game.player == 21 || (game.player < 21 && game.player > game.computer) || game.computer > 21;
  return "\n" + (won ? kWon21 : kLost21) + "\nU Vas " + std::to_string(game.player) + "\nU komputera " +
         std::to_string(game.computer) + "\n" + kLeave;
}

TEST(TwentyOne, OnlyALowerCaseNStops) {
  // Two questions at least when no answer stops the game.
  const std::time_t t = model::find_time([](std::time_t x) { return model::play_21(x, 2).questions() == 2; });
  SCOPED_TRACE("start " + model::faketime_at(t));
  struct Case {
    std::string first_answer;
    int stopped_at;  // the question the game ended at
  };
  const std::vector<Case> cases = {{"n", 1}, {"N", 2}, {"y", 2}, {"Y", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("first answer " + c.first_answer);
    auto run = harness::run_piped("Ivan\n2" + c.first_answer + "\nn\n",
                                  {.child = at_moment(t)});
    ASSERT_FALSE(run.timed_out);
    const model::Game21 game = model::play_21(t, c.stopped_at);
    EXPECT_NE(run.output.find(end_of_21(game)), std::string::npos) << visible(run.output);
    std::size_t questions = 0;
    for (std::size_t at = run.output.find(kQuestion); at != std::string::npos; at = run.output.find(kQuestion, at + 1))
      ++questions;
    EXPECT_EQ(questions, static_cast<std::size_t>(c.stopped_at));
  }
}

TEST(TwentyOne, EveryGameDealsFromAFullDeck) {
  // On a frozen clock both games have the same seed; a start time where the
  // second game, dealt from what the first left, would go otherwise.
  auto second_from_left_over = [](std::time_t x) {
    model::Deck deck;
    model::play_21(x, 0, deck);
    return model::play_21(x, 0, deck);
  };
  const std::time_t t =
      model::find_time([&](std::time_t x) { return second_from_left_over(x) != model::play_21(x, 0); });
  SCOPED_TRACE("start " + model::faketime_at(t));
  const model::Game21 game = model::play_21(t, 0);
  std::string answers;
  for (int k = 0; k < game.questions(); ++k) answers += "y\n";
  const std::string one_game = "2" + answers + "kk";  // the closing key, the continue key
  // A deck run out would make the program draw for ever: the time-out ends it.
  auto run = harness::run_piped("Ivan\n" + one_game + one_game, {.child = at_moment(t)});
  ASSERT_FALSE(run.timed_out) << visible(run.output);
  const std::string ending = end_of_21(game);
  std::size_t first = run.output.find(ending);
  ASSERT_NE(first, std::string::npos) << visible(run.output);
  EXPECT_NE(run.output.find(ending, first + ending.size()), std::string::npos)
      << "the second game differs from the first: " << visible(run.output);
}

// ---------------------------------------------------------------------------
// The countdown

void start_countdown(Session& g) {
  g.send("3");
  await_row(g, 3, kInstruction);
  await(g, "the hidden cursor", [&] { return !g.cursor_visible(); });
  EXPECT_EQ(g.row(1), "");
  EXPECT_EQ(g.row(2), kWarning);
}

TEST(Countdown, AKeyStopsItAndOneMoreKeyCloses) {
  Session s(model::kBaseTime);
  reach(s, Where::menu);
  start_countdown(s);
  expect_rows_empty(s, 4, Terminal::kRows);  // the menu is gone, no tick yet
  // Sent during the first second: the timer shows once and stops.
  s.send("k");
  await_row(s, 4, "0: 0");
  await_row(s, 6, kReveal);
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_EQ(s.row(4), "0: 0");
  EXPECT_EQ(s.row(5), "");
  EXPECT_EQ(s.row(7), kLeave);
  // The stopping key was used up: the closing waits for one of its own.
  expect_one_fresh_key_closes(s);
}

TEST(Countdown, RunsItsThreeMinutesOnAFastClockThenWaitsForAKey) {
  // A hundred times faster: the three minutes take under two seconds.
  Session s(on_clock(kFastClock));
  reach(s, Where::menu);
  s.clear_raw();
  start_countdown(s);
  await_row(s, 4, "2:59");
  await(s, "the cursor shown again", [&] { return s.cursor_visible(); });
  // Nothing may move without a key: it waits for one with the last tick shown.
  settle(s);
  EXPECT_EQ(s.row(4), "2:59");
  EXPECT_EQ(find_row(s, kReveal), 0) << s.screen_text();
  EXPECT_EQ(count(s.raw(), kTickMove), 180u) << "one tick a second for three minutes";
  s.send("k");
  await_row(s, 6, kReveal);
  EXPECT_EQ(s.row(7), kLeave);
  s.send("x");
  await_text(s, kContinue);
}

// ---------------------------------------------------------------------------
// The cost calculator

// The cost line as printf shows the product of the two floats, worked out
// at run time as the program does.
std::string cost(float price, float amount) {
  volatile float p = price, a = amount;
  char text[64];
  std::snprintf(text, sizeof text, "Stoimost':%.2f", static_cast<double>(p * a));
  return text;
}

TEST(Calculator, WorksOutTheCost) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;     // typed at the first, then the second prompt
    std::vector<std::string> expected;  // the rows from the price question on
  };
  const std::string& ask_mb = kAmountAsk;
  const std::string& free_ = kFree;
  const std::string& unused = kUnused;
  const std::string& leave = kCalcLeave;
  const std::string& price = kPriceAsk;
  const std::vector<Case> cases = {
      {"a price and an amount", {"2.5", "3"}, {price, "->2.5", "", ask_mb, "->3", "", "Stoimost':7.50", leave}},
      {"free", {"0", "100"}, {price, "->0", "", ask_mb, "->100", "", free_, "Stoimost':0.00", leave}},
      {"free and unused", {"0", "0"}, {price, "->0", "", ask_mb, "->0", "", free_, unused, "Stoimost':0.00", leave}},
      {"unused but not free", {"10", "0"}, {price, "->10", "", ask_mb, "->0", "", "Stoimost':0.00", leave}},
      // Only an amount of exactly zero is unused.
      {"free, a negative amount", {"0", "-5"}, {price, "->0", "", ask_mb, "->-5", "", free_, cost(0.0f, -5.0f), leave}},
      {"a fraction", {"0.1", "3"}, {price, "->0.1", "", ask_mb, "->3", "", "Stoimost':0.30", leave}},
      {"both on one line", {"2.5 3"}, {price, "->2.5 3", "", ask_mb, "->", "Stoimost':7.50", leave}},
      {"no number counts as 0", {"abc", "5"},
       {price, "->abc", "", ask_mb, "->5", "", free_, "Stoimost':0.00", leave}},
      // Only a price of exactly zero is free.
      {"a negative price", {"-2", "3"}, {price, "->-2", "", ask_mb, "->3", "", "Stoimost':-6.00", leave}},
      // A third decimal is rounded, not cut.
      {"rounded to cents", {"0.127", "1"}, {price, "->0.127", "", ask_mb, "->1", "", cost(0.127f, 1.0f), leave}},
      // The product is a float's: its cents show the rounding, as on
      // every build.
      {"a float's cents", {"16.04", "5000"}, {price, "->16.04", "", ask_mb, "->5000", "", "Stoimost':80200.01", leave}},
      {"a float's cents below", {"16.13", "5000"},
       {price, "->16.13", "", ask_mb, "->5000", "", "Stoimost':80649.99", leave}},
      {"past the largest float", {"1e39", "2"}, {price, "->1e39", "", ask_mb, "->2", "", "Stoimost':inf", leave}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(model::kBaseTime);
    reach(s, Where::menu);
    s.send("4");
    await_text(s, kPriceAsk);
    const int first = find_row(s, kPriceAsk);
    for (std::size_t i = 0; i < c.lines.size(); ++i) type_line_at(s, first + 1 + 3 * static_cast<int>(i), c.lines[i]);
    await_text(s, kCalcLeave);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_EQ(s.row(first + static_cast<int>(i)), c.expected[i]) << "row " << first + static_cast<int>(i);
    expect_rows_empty(s, first + static_cast<int>(c.expected.size()), Terminal::kRows);
    EXPECT_EQ(s.bells(), 0);
  }
}

// ---------------------------------------------------------------------------
// After every entertainment

// Each closes with its own key; then the menu pauses a second, seen as the
// sleep the program asks for, before its continue prompt.
TEST(EveryService, IsFollowedByASecondsPause) {
  struct Case {
    const char* name;
    std::string keys;  // from the menu key to the closing key, typed ahead
    std::string closing;
  };
  const Case cases[] = {
      {"guess the number", "1" "11\r11\r11\r" " ", kGuessClosing},
      {"21", "2" "n\r" " ", kLeave},
      {"the countdown", "3" "x" " ", kLeave},
      {"the calculator", "4" "2.5 3\r" " ", kCalcLeave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session g(model::kBaseTime);
    reach(g, Where::menu);
    g.send(c.keys);
    auto slept = sleep_before(g, kContinue);
    ASSERT_TRUE(slept.has_value()) << "no pause before the continue prompt";
    EXPECT_GE(*slept, std::chrono::milliseconds(900));
    EXPECT_LE(*slept, std::chrono::milliseconds(1000));
    EXPECT_NE(find_row(g, c.closing), 0) << g.screen_text();
  }
}

}  // namespace
