// Whatever a person types or a script sends: no crash, no hang, no spin,
// and nothing typed reaches the terminal as a control.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "expect.h"
#include "generator_model.h"
#include "piped_texts.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"

namespace {

using harness::PipedRun;


// ---------------------------------------------------------------------------
// Bad input.

TEST(BadInput, EveryByteAsTheMenuKey) {
  // Each service is played through to the next menu; every other byte must
  // give the choice error. "5" comes last and ends the run.
  std::string input = "Ivan\n";
  for (int b = 0; b < 256; ++b) {
    if (b == '5') continue;
    input += static_cast<char>(b);
    if (b == '1') input += "0\n0\n0\nk";    // three misses, the closing key
    if (b == '2') input += "n\nk";          // no more cards, the closing key
    if (b == '3') input += "kk";            // stops the timer, the closing key
    if (b == '4') input += "1\n1\nk";       // two numbers, the closing key
    input += 'k';                           // the continue key
  }
  input += '5';
  PipedRun run = harness::run_piped(input, {.child = on_clock(kFastest), .timeout_ms = 30000});
  ASSERT_FALSE(run.timed_out) << visible(run.output);
  expect_exit_code(run.status, 0);
  EXPECT_EQ(count(run.output, kLastChoice), 256u);
  EXPECT_EQ(count(run.output, texts::kChoiceErrorBytes), 251u);
  EXPECT_EQ(count(run.output, texts::kContinueBytes), 255u);
  EXPECT_EQ(count(run.output, texts::kGuessLine2), 1u);
  EXPECT_EQ(count(run.output, texts::kDeal), 1u);
  EXPECT_EQ(count(run.output, texts::kWarning), 1u);
  EXPECT_EQ(count(run.output, texts::kPriceAsk), 1u);
  EXPECT_TRUE(run.output.ends_with(kMenuRule + "5")) << visible(run.output);
}

TEST(BadInput, NamesThatDoNotFit) {
  struct Case {
    const char* what;
    std::string name;
    std::string greeted;
  };
  const std::vector<Case> cases = {
      // The name buffer holds 254 characters; the rest of the line is dropped.
      {"a 1 MB line", std::string(1 << 20, 'x'), std::string(254, 'x')},
      // A NUL read is a character like any other control: shown, in caret form.
      {"a NUL inside", std::string("Iv\0an", 5), "Iv^@an"},
      {"a NUL first", std::string("\0Ivan", 5), "^@Ivan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PipedRun run = harness::run_piped(c.name + "\n5", {.child = on_clock(texts::kFastClock), .timeout_ms = 20000});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, 0);
    EXPECT_NE(run.output.find("\n" + texts::greeting(c.greeted) + "\n"), std::string::npos)
        << visible(run.output.substr(0, 400));
    // Only "5", the next key after the line, was taken as the menu key.
    EXPECT_TRUE(run.output.ends_with(kMenuRule + "5")) << visible(run.output);
  }
}

// A control character in a piped name is data: the greeting shows it in
// caret form, to a terminal and to a pipe alike, and obeys none of it.
TEST(BadInput, ControlCharactersInAPipedNameShowInCaretForm) {
  struct Case {
    const char* what;
    std::string name;
    std::string greeted;
  };
  const std::vector<Case> cases = {
      {"a carriage return", "AAAA\rHacked ", "AAAA^MHacked "},
      {"backspaces", "Ivan\b\b\b\bOlga", "Ivan^H^H^H^HOlga"},
      {"bells", "\a\a\a", "^G^G^G"},
      {"an escape", "Iv\x1b[2Jan", "Iv^[[2Jan"},
      {"a delete", "Iv\x7f" "an", "Iv^?an"},
      {"a tab, which stays", "Iv\tan", "Iv\tan"},
      {"a CR LF line end", "Ivan\r", "Ivan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PipedRun run = harness::run_piped(c.name + "\n5", {.child = on_clock(texts::kFastClock)});
    expect_exit_code(run.status, 0);
    EXPECT_NE(run.output.find("\n" + texts::greeting(c.greeted) + "\n"), std::string::npos) << visible(run.output);
    // Its output on a terminal: the greeting's row shows the caret forms,
    // and no bell rings.
    char path[] = "/tmp/servisy-name.XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string input = c.name + "\n5";
    ASSERT_EQ(write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fd);
    Child child = harness::shell(std::string("exec '") + SERVISY_BINARY + "' <" + path);
    child.faketime = texts::kFastClock;
    Session s(child);
    auto status = s.wait_exit();
    unlink(path);
    expect_exit_code(status, 0);
    std::string shown = texts::greeting(c.greeted);
    // the screen shows a tab as the blanks to the next stop
    if (std::size_t tab = shown.find('\t'); tab != std::string::npos) shown.replace(tab, 1, std::string(8 - tab % 8, ' '));
    EXPECT_EQ(s.row(2), shown.substr(0, Terminal::kCols)) << s.screen_text();
    EXPECT_EQ(s.bells(), 0);
  }
}

TEST(BadInput, EscapesInTheNameDoNotReachTheTerminal) {
  struct Case {
    const char* what;
    std::string typed;
  };
  const std::vector<Case> cases = {
      {"colours and blink", "Iv\x1b[31;5man"},
      {"hidden cursor", "Iv\x1b[?25lan"},
      {"line drawing charset", "Iv\x1b(0an"},
      {"screen cleared, cursor moved", "Iv\x1b[2J\x1b[20;1Han"},
      {"title and a NUL", std::string("Iv\x1b]2;t\x07" "an\0x", 12)},
  };
  // Whatever TERM says: without escapes of its own (dumb, or none) the
  // program must not pass on the name's either.
  struct Term {
    const char* what;
    std::optional<std::string> term;
  };
  const Term terms[] = {{"xterm", "xterm-256color"}, {"dumb", "dumb"}, {"TERM unset", std::nullopt}};
  for (const Term& t : terms)
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(t.what) + ", " + c.what);
    Child child = on_clock();
    if (t.term) child.env.push_back({"TERM", *t.term});
    else child.unset_env.push_back("TERM");
    Session s(child);
    reach(s, Where::name_prompt);
    s.send(c.typed + "\r");
    await_text(s, texts::kChoices.back());
    await_text(s, texts::kBottomRule);
    const std::string& raw = s.raw();
    std::size_t from = raw.find("Privetstvuy ");
    ASSERT_NE(from, std::string::npos) << visible(raw);
    std::size_t to = raw.find("!Vam", from);
    ASSERT_NE(to, std::string::npos) << visible(raw);
    EXPECT_EQ(raw.substr(from, to - from).find('\x1b'), std::string::npos) << visible(raw.substr(from, to - from));
    if (t.term.value_or("dumb") == "dumb") {
      EXPECT_EQ(raw.find('\x1b'), std::string::npos) << visible(raw);
    }
    // Still sane: menu lines where they belong, plain, with the cursor shown.
    EXPECT_TRUE(s.cursor_visible());
    int first = 0;
    for (int r = 1; r <= Terminal::kRows && !first; ++r)
      if (s.row(r) == texts::kChoices[0]) first = r;
    ASSERT_GT(first, 0) << s.screen_text();
    ASSERT_LE(first + 5, Terminal::kRows) << s.screen_text();
    for (std::size_t k = 0; k < texts::kChoices.size(); ++k) {
      int r = first + static_cast<int>(k);
      EXPECT_EQ(s.row(r), texts::kChoices[k]);
      auto cell = s.cell(r, 1);
      EXPECT_TRUE(cell.fg.is_default && cell.bg.is_default && !cell.blink) << "row " << r;
    }
    EXPECT_EQ(s.row(first + 5), texts::kBottomRule);
    EXPECT_EQ(s.row(first - 1), texts::kTopRule);
    // And it still takes keys.
    s.send("5");
    auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    expect_exit_code(status, 0);
  }
}

TEST(BadInput, GuessesOutOfRangeAndMalformed) {
  // The hidden number is 1: a value cut down to 16 bits by wrapping would
  // hit it, one held at the type's bounds misses.
  std::time_t t = model::find_time([](std::time_t s) { return model::hidden_number(s) == 1; });
  struct Case {
    std::string keys;
    bool wins;
  };
  const std::vector<Case> cases = {
      {"1\n", true},  // the model agrees with the program
      {"65537\n0\n0\n", false},
      {"-65535\n0\n0\n", false},
      {"0x10001\n0\n0\n", false},
      {"4294967297\n0\n0\n", false},
      {"99999999999999999999999999999999\n0\n0\n", false},
      {"-99999999999999999999999999999999\n0\n0\n", false},
      {"-1\n-32768\n-32769\n", false},
      // Bad digits end a number where they stand; the game goes on to the
      // right answer within the three attempts, however they are counted.
      {"09\n1\n", true},
      {"0xZ\n1\n", true},
      {"-0x\n1\n", true},
      {"-\n1\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("guesses \"" + visible(c.keys) + "\"");
    PipedRun run = harness::run_piped("Ivan\n1" + c.keys, {.child = at_moment(t)});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, 0);
    std::string result = "\n\r" + (c.wins ? texts::kGuessWon : texts::guess_lost(1));
    EXPECT_EQ(count(run.output, result + kGuessClosingBytes), 1u) << visible(run.output);
  }
}

// What the calculator shows for entries that are not plain prices: the
// cost is a number, or an infinity when the product outgrows a float; it is
// never "nan". An entry without a number counts as 0.
TEST(BadInput, CalculatorNumbers) {
  struct Case {
    std::string price, amount;
    std::string cost;
    bool free = false, unused = false;  // the lines for a price of 0, and an amount of 0 too
  };
  const std::vector<Case> cases = {
      {"1e39", "0", "0.00"},                 // beyond a float: its largest, times 0
      {"0", "1e39", "0.00", true},           // 0 times the largest
      {"1e39", "3", "inf"},                  // a product beyond a float
      {"-1e39", "3", "-inf"},
      {"1e30", "1e10", "inf"},
      {"2.5", "1e-50", "0.00"},              // below a float: zero
      {"1e-50", "3", "0.00", true},
      {"-0", "3", "-0.00", true},            // negative zero is zero
      {".", "3", "0.00", true},              // no digits
      {"+", "3", "0.00", true},
      {"nan", "3", "0.00", true},            // letters: no number
      {"inf", "3", "0.00", true},
      {"2", ".", "0.00"},
      {"-", "-", "0.00", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("price \"" + c.price + "\", amount \"" + c.amount + "\"");
    std::string expected = kPricePrompt + kAmountPrompt;
    if (c.free) expected += "\n" + texts::kFree;
    if (c.unused) expected += "\n" + texts::kUnused;
    expected += "\nStoimost':" + c.cost + kCalcClosing;
    PipedRun run =
        harness::run_piped("Ivan\n4" + c.price + "\n" + c.amount + "\n", {.child = on_clock(texts::kFastClock)});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, 0);
    EXPECT_TRUE(run.output.ends_with(expected)) << visible(run.output);
  }
}

class Noise : public ::testing::TestWithParam<unsigned> {};

TEST_P(Noise, WholeSessionOfRandomBytes) {
  std::mt19937 random(GetParam());
  std::string input(64 * 1024, '\0');
  for (char& c : input) {
    c = static_cast<char>(random() & 0xff);
    // Without "5" the session runs to the end of the input, through every
    // reader many times.
    if (c == '5') c = '6';
  }
  PipedRun run = harness::run_piped(input, {.child = on_clock(kFastest), .timeout_ms = 60000});
  ASSERT_FALSE(run.timed_out);
  expect_exit_code(run.status, 0);
  EXPECT_GT(count(run.output, kLastChoice), 100u);
}

INSTANTIATE_TEST_SUITE_P(Robustness, Noise, ::testing::Values(1u, 2u, 3u));

TEST(BadInput, ReaderThatGoesAway) {
  // A long session through every service; the reader leaves at various points.
  std::string input = "Ivan\n";
  for (int round = 0; round < 30; ++round) input += "10\n0\n0\nkk" "2n\nkk" "3kkk" "7k";
  input += "42\n3\nkk";  // last: it leaves its line end for the next line read
  for (std::size_t limit : {1u, 30u, 500u, 2000u, 9000u, 30000u}) {
    SCOPED_TRACE("output closed after " + std::to_string(limit) + " bytes");
    PipedRun run = harness::run_piped(input, {.child = on_clock(texts::kFastClock), .timeout_ms = 10000,
                                              .close_output_after_bytes = limit});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, 0);
    EXPECT_EQ(run.output.size(), limit);
  }
}

}  // namespace
