// The Windows build (make windows) under Debian's wine: piped sessions give
// the Linux build's bytes exactly, and in a terminal the keys reach the
// program through ReadConsoleInputW and the screen is the one a person
// sees on Linux.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "expect.h"
#include "piped_sessions.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"

namespace {

class WindowsPiped : public ::testing::TestWithParam<PipedCase> {};

// The same keys through a pipe give the same bytes and the same status.
TEST_P(WindowsPiped, GivesTheLinuxBuildsBytes) {
  const PipedCase& c = GetParam();
  harness::PipedRun linux_run = harness::run_piped(c.input, {.child = {.env = c.env, .faketime = c.clock}});
  harness::PipedRun windows_run = harness::run_piped(c.input, {.child = under_wine(c.env, c.clock)});
  ASSERT_FALSE(windows_run.timed_out);
  ASSERT_TRUE(WIFEXITED(windows_run.status));
  EXPECT_EQ(WEXITSTATUS(windows_run.status), WEXITSTATUS(linux_run.status));
  EXPECT_EQ(visible(windows_run.output, std::string::npos), visible(linux_run.output, std::string::npos));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, WindowsPiped,
    ::testing::ValuesIn(piped_sessions()),
    [](const testing::TestParamInfo<PipedCase>& row) { return std::string(row.param.name); });

// --- In a terminal ---

// What the terminal shows, and whether wine has ended, for a failed wait.
std::string state(harness::Terminal& s) {
  std::string text = s.screen_text();
  if (std::optional<int> status = s.exited() ? s.wait_exit(0) : std::nullopt)
    text += "(ended, wait status " + std::to_string(*status) + ")\n";
  return text;
}

// The screen at a step, as a person sees it: what the rows say.
bool shows(harness::Terminal& s, const std::string& text) { return s.screen_text().find(text) != std::string::npos; }

// The screen as a person sees it: each row's text, then its colours, a
// character a cell: for a character '.' in the terminal's own colours,
// else its foreground's palette index as a letter, upper case when it
// blinks; for a blank only its background counts ('.', or '0' and the
// index).
std::vector<std::string> seen(const harness::Terminal& s) {
  std::vector<std::string> rows;
  for (int r = 1; r <= harness::Terminal::kRows; ++r) {
    std::string colours;
    for (int c = 1; c <= harness::Terminal::kCols; ++c) {
      harness::Cell cell = s.cell(r, c);
      if (cell.text == " ") {
        colours += cell.bg.is_default ? '.' : static_cast<char>('0' + cell.bg.index % 10);
        continue;
      }
      char shown = cell.fg.is_default && cell.bg.is_default ? '.' : static_cast<char>('a' + cell.fg.index % 26);
      colours += cell.blink && shown != '.' ? static_cast<char>(shown - 'a' + 'A') : shown;
    }
    while (!colours.empty() && colours.back() == '.') colours.pop_back();
    rows.push_back(s.row(r) + " | " + colours);
  }
  harness::Pos c = s.cursor();
  rows.push_back("cursor at " + std::to_string(c.row) + "," + std::to_string(c.col) +
                 (s.cursor_visible() ? ", shown" : ", hidden"));
  return rows;
}

// Under wine the program is no Linux process whose reads /proc shows, so
// reach() cannot see where it waits: these places are the screen's alone.

// The text shown and the cursor right after it, where the program reads
// next: the screen settled (wine's console may draw the text before it
// moves the cursor).
void await_cursor_after(harness::Terminal& s, const std::string& text) {
  await(s, "the cursor after \"" + text + "\"", [&] {
    harness::Pos c = s.cursor();
    std::string row = s.row(c.row);
    int columns = 0;  // the row's characters, a cell each here
    for (char b : row) columns += (static_cast<unsigned char>(b) & 0xc0) != 0x80;
    return row.ends_with(text) && c.col == columns + 1;
  });
}

// The menu drawn and the cursor under it, where a choice is typed.
void await_menu_drawn(harness::Terminal& s) {
  await(s, "the menu drawn", [&] {
    harness::Pos c = s.cursor();
    return c.row > 1 && c.col == 1 && s.row(c.row - 1) == texts::kBottomRule;
  });
}

// Ivan at the menu.
void to_the_menu(harness::Terminal& s) {
  await_cursor_after(s, texts::kNamePrompt);
  s.send("Ivan\r");
  await_menu_drawn(s);
}

// Keys reach the program as ReadConsoleInputW's events: a Cyrillic name
// with a letter rubbed out (long enough that the greeting wraps after
// column 80), the menu, the calculator, the countdown
// stopped by a key; the screen the same as the Linux build's.
constexpr const char* kName = "Иван Петрович Сидоров из Нижнего Новгорода и Казани";

TEST(WindowsTerminal, AWholeSessionShowsWhatLinuxShows) {
  auto play = [](harness::Terminal& s) {
    await_cursor_after(s, texts::kNamePrompt);
    s.send(std::string(kName) + "н\x7f\r");
    await_menu_drawn(s);
    std::vector<std::string> menu = seen(s);
    s.send("4");
    await_text(s, texts::kPriceAsk);
    await_cursor_after(s, "->");
    s.send("2.5\r");
    await_text(s, texts::kAmountAsk);
    await_cursor_after(s, "->");
    s.send("40\r");
    await_cursor_after(s, texts::kCalcLeave);
    std::vector<std::string> cost = seen(s);
    s.send("\r");
    await_text(s, texts::kContinue);
    s.send(" ");
    await_menu_drawn(s);
    s.send("3");
    await_text(s, texts::tick(1));
    s.send("x");
    await_text(s, texts::kReveal);
    await_cursor_after(s, texts::kLeave);
    std::vector<std::string> joke = seen(s);
    return std::vector<std::vector<std::string>>{menu, cost, joke};
  };
  Session on_linux;
  Session on_wine(under_wine());
  std::vector<std::vector<std::string>> linux_screens = play(on_linux);
  std::vector<std::vector<std::string>> wine_screens = play(on_wine);
  EXPECT_TRUE(wine_screens[0][2].starts_with("Privetstvuy " + std::string(kName) + "!Vam dostupni"))
      << wine_screens[0][2];
  const char* steps[] = {"the menu", "the cost", "the joke"};
  for (std::size_t i = 0; i < linux_screens.size(); ++i) {
    for (std::size_t r = 0; r < linux_screens[i].size(); ++r) {
      std::string l = linux_screens[i][r], w = wine_screens[i][r];
      // the countdown's last tick may differ: the key came when it came
      if (l.starts_with("0:") && w.starts_with("0:")) l = w = "the last tick";
      EXPECT_EQ(w, l) << steps[i] << ", row " << r + 1;
    }
  }
}

// A choice that is none rings the bell three times, and the continue
// prompt once, as on Linux.
// A console window shorter than the PC's 25 rows follows the cursor down,
// as a terminal scrolls to it: the calculator's last row (row 20) is in
// sight in a window of 18, with the cursor after it.
TEST(WindowsTerminal, AShortWindowKeepsTheCursorsRowInSight) {
  auto to_the_cost = [](harness::Terminal& s) {
    to_the_menu(s);
    s.send("4");
    await_cursor_after(s, "->");
    s.send("2.5\r");
    await_text(s, texts::kAmountAsk);
    s.send("40\r");
    await_cursor_after(s, texts::kCalcLeave);
  };
  Session on_linux;
  to_the_cost(on_linux);
  ASSERT_GT(on_linux.cursor().row, 18) << "the case needs the cursor below a window of 18 rows";
  Session on_wine(under_wine(), Terminal::kCols, 18);
  to_the_cost(on_wine);
}

// A character beyond U+FFFF does not fit a console's cell (one UTF-16
// unit): its two cells show U+FFFD, never the private-use character its
// low 16 bits would name.
TEST(WindowsTerminal, ACharacterBeyondTheCellsShowsAsTheReplacement) {
  Session s(under_wine());
  await_cursor_after(s, texts::kNamePrompt);
  s.send("a\U0001F600b");
  const std::string shown = texts::kNamePrompt + "a\uFFFD\uFFFDb";
  await_row(s, 1, shown);
  s.send("\r");
  await_menu_drawn(s);
  EXPECT_TRUE(s.row(3).starts_with("Privetstvuy a\uFFFD\uFFFDb!")) << state(s);
}

// Ctrl+Z on an empty line is the console's end of input, as Ctrl-D is a
// terminal's: the program ends at the name prompt with no greeting. (The
// terminal's own SUSP character is switched off, so that Ctrl+Z reaches
// wine's console as a key.)
TEST(WindowsTerminal, CtrlZOnAnEmptyLineEndsTheInput) {
  harness::Child wine = under_wine();
  wine.argv.insert(wine.argv.begin(), {"/bin/sh", "-c", "stty susp undef && exec \"$0\" \"$@\""});
  Session s(wine);
  await_cursor_after(s, texts::kNamePrompt);
  s.send("\x1a");
  std::optional<int> status = s.wait_exit();
  ASSERT_TRUE(status) << state(s);
  expect_exit_code(*status, 0);
  EXPECT_EQ(s.screen_text().find("Privetstvuy"), std::string::npos) << state(s);
}

// The console's input modes go back at the end: the next program in the
// same console (cmd's set /p here) reads a line with echo and editing.
TEST(WindowsTerminal, TheNextProgramInTheConsoleReadsLinesAgain) {
  std::string exe = std::string("Z:") + WINDOWS_EXE;
  std::replace(exe.begin(), exe.end(), '/', '\\');
  harness::Child cmd = under_wine();
  cmd.argv = {WINE_LOADER, "cmd", "/c", exe + " & set /p X=next: & echo got[%X%]"};
  Session s(cmd);
  to_the_menu(s);
  s.send("5");
  await_text(s, "next:");
  s.send("abx\x7f" "c\r");
  await_text(s, "got[abc]");
  EXPECT_NE(s.screen_text().find("next: abc"), std::string::npos) << "the line echoed:\n" << state(s);
}

TEST(WindowsTerminal, TheBellRings) {
  Session on_linux;
  Session on_wine(under_wine());
  for (harness::Terminal* s : {&on_linux, &on_wine}) {
    to_the_menu(*s);
    s->send("x");
    await_text(*s, texts::kContinue);
    await(*s, "four bells", [&] { return s->bells() >= 4; });
  }
  // and no more: the next key brings the menu back without one
  for (harness::Terminal* s : {&on_linux, &on_wine}) {
    s->send(" ");
    await_menu_drawn(*s);
    EXPECT_EQ(s->bells(), 4);
  }
}

// The PC blinks the win's text; a Windows console has no blinking
// attribute, so the program draws it and blanks it in turn.
TEST(WindowsTerminal, TheWinBlinks) {
  Session s(under_wine());
  to_the_menu(s);
  s.send("1");
  await_cursor_after(s, "->");
  s.send(std::to_string(model::hidden_number(model::kBaseTime)) + "\r");
  await_text(s, texts::kGuessWon);
  int row = find_row(s, texts::kGuessWon);
  for (const char* phase : {"blanked", "lit", "blanked again"}) {
    bool lit = std::string_view(phase) == "lit";
    await(s, std::string("the win ") + phase, [&] { return s.row(row) == (lit ? texts::kGuessWon : ""); });
  }
  EXPECT_EQ(s.cell(row, 2).fg, harness::palette(1)) << "red";
  EXPECT_TRUE(shows(s, texts::kGuessClosing)) << "the closing does not blink";
}

// Every way out gives the console back: Ctrl+C ends the program as
// Windows ends one (STATUS_CONTROL_C_EXIT, whose low byte wine gives as the
// status), entry 5 with status 0, and closing the window (the terminal
// hung up) ends it too. The terminal's modes are as they were and the
// cursor, hidden by the countdown, is shown again.
struct WayOut {
  const char* name;
  bool in_countdown;
  std::string keys;  // empty: the terminal hangs up
  int status;        // -1: any
};

TEST(WindowsTerminal, EveryWayOutGivesTheConsoleBack) {
  const WayOut ways[] = {
      {"ctrl-c at the menu", false, "\x03", 0x3a},
      {"ctrl-c in the countdown", true, "\x03", 0x3a},
      {"entry 5", false, "5", 0},
      {"the window closed in the countdown", true, "", -1},
  };
  for (const WayOut& way : ways) {
    SCOPED_TRACE(way.name);
    Session s(under_wine());
    to_the_menu(s);
    if (way.in_countdown) {
      s.send("3");
      await_text(s, texts::tick(1));
      await(s, "the countdown's hidden cursor", [&] { return !s.cursor_visible(); });
    }
    if (way.keys.empty()) s.close_master();
    else s.send(way.keys);
    std::optional<int> status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running";
    if (way.keys.empty()) continue;  // nothing left to look at
    ASSERT_TRUE(WIFEXITED(*status));
    if (way.status >= 0) {
      EXPECT_EQ(WEXITSTATUS(*status), way.status);
    }
    expect_same_modes(s.modes_before(), s.slave_modes());
    EXPECT_TRUE(s.cursor_visible());
  }
}

}  // namespace
