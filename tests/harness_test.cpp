// The harness checked against small shell children whose output is known, so
// that a failure in the program's tests points at the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "expect.h"
#include "pty_terminal.h"
#include "run_piped.h"

namespace {

using harness::Cell;
using harness::Child;
using harness::Colour;
using harness::kDefaultColour;
using harness::palette;
using harness::PipedOptions;
using harness::Pos;
using harness::Terminal;
using harness::shell;

using Clock = std::chrono::steady_clock;

// The walk itself holds a descriptor on /proc/self/fd, so the count is one too high. Callers
// compare two counts taken the same way, and the extra one cancels out.
std::size_t open_fds() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(HarnessTerminal, ChildHasAnEightyByTwentyFiveControllingTerminal) {
  // Opening /dev/tty succeeds only for a process with a controlling terminal, so "ctty" shows more
  // than the three -t tests do. stty prints rows before columns, hence "25 80".
  Terminal s(shell("[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo tty; stty size; : </dev/tty && echo ctty"));
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_EQ(s.row(1), "tty");
  EXPECT_EQ(s.row(2), "25 80");
  EXPECT_EQ(s.row(3), "ctty");
}

TEST(HarnessTerminal, RowsKeepLeadingBlanksAndDropTrailingOnes) {
  // The octal escapes are three Cyrillic letters of two UTF-8 bytes each. They must fill columns 1
  // to 3 and not 1 to 6, which is why cell (3, 4) is expected blank.
  Terminal s(shell("printf 'hello\\n  world   \\n\\320\\237\\321\\200\\320\\270\\n'"));
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_EQ(s.row(1), "hello");
  EXPECT_EQ(s.row(2), "  world");
  EXPECT_EQ(s.row(3), "При");
  EXPECT_EQ(s.cell(3, 1).text, "П");
  EXPECT_EQ(s.cell(3, 4).text, " ");
  // Each row ends in a newline, the empty ones too: three rows with text, then one bare newline
  // for each row left.
  EXPECT_EQ(s.screen_text(), "hello\n  world\nПри\n" + std::string(Terminal::kRows - 3, '\n'));
  // Rows and columns count from 1, so 26 and 81 are the first values past the 25 by 80 screen.
  EXPECT_THROW(s.row(26), std::out_of_range);
  EXPECT_THROW(s.cell(1, 81), std::out_of_range);
}

TEST(HarnessTerminal, CellsCarryColoursAndAttributes) {
  struct Row {
    const char* sgr;
    Colour fg, bg;
    bool bold, blink, reverse;
  };
  // Bold stays a flag of its own: "1;31" is palette 1 and bold, not the bright colour 9. Codes 90
  // to 97 are the bright half, so 92 gives 92 - 90 + 8 = 10. "38;5;n" and "48;5;n" name the
  // palette number directly, while "38;2" gives red, green and blue, has no such number and is
  // expected as Colour{false, -1}.
  const std::vector<Row> rows = {
      {"0", kDefaultColour, kDefaultColour, false, false, false},
      {"32", palette(2), kDefaultColour, false, false, false},
      {"1;31", palette(1), kDefaultColour, true, false, false},
      {"5;44", kDefaultColour, palette(4), false, true, false},
      {"92;40", palette(10), palette(0), false, false, false},
      {"38;5;100;48;5;17", palette(100), palette(17), false, false, false},
      {"38;2;1;2;3", Colour{false, -1}, kDefaultColour, false, false, false},
      {"7", kDefaultColour, kDefaultColour, false, false, true},
  };
  std::string script = "printf '";
  // One screen row for each case: X under the attributes, then Y after a reset. The reset also
  // keeps one case from colouring the next.
  for (const auto& r : rows) script += std::string("\\033[") + r.sgr + "mX\\033[0mY\\n";
  script += "'";
  Terminal s(shell(script));
  expect_exit_code(s.wait_exit(), 0);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string("SGR ") + rows[i].sgr);
    int r = static_cast<int>(i) + 1;
    Cell x = s.cell(r, 1);
    EXPECT_EQ(x.text, "X");
    EXPECT_EQ(x.fg, rows[i].fg);
    EXPECT_EQ(x.bg, rows[i].bg);
    EXPECT_EQ(x.bold, rows[i].bold);
    EXPECT_EQ(x.blink, rows[i].blink);
    EXPECT_EQ(x.reverse, rows[i].reverse);
    Cell y = s.cell(r, 2);  // after the reset
    EXPECT_EQ(y.text, "Y");
    EXPECT_EQ(y.fg, kDefaultColour);
    EXPECT_EQ(y.bg, kDefaultColour);
    EXPECT_FALSE(y.bold || y.blink || y.reverse);
  }
}

TEST(HarnessTerminal, FollowsTheCursorAndItsVisibility) {
  // Each read holds the child in one cursor state until the test sends a newline. The escape
  // sequences give row before column, and "?25l" and "?25h" hide and show the cursor.
  Terminal s(shell("stty -echo; read x; printf '\\033[5;10H\\033[?25l'; read x; printf '\\033[2;3H\\033[?25h'; read x"));
  EXPECT_EQ(s.cursor(), (Pos{1, 1}));
  EXPECT_TRUE(s.cursor_visible());
  s.send("\n");
  EXPECT_TRUE(s.wait_until([&] { return s.cursor() == Pos{5, 10} && !s.cursor_visible(); }))
      << "cursor at " << s.cursor();
  s.send("\n");
  EXPECT_TRUE(s.wait_until([&] { return s.cursor() == Pos{2, 3} && s.cursor_visible(); }))
      << "cursor at " << s.cursor();
}

TEST(HarnessTerminal, CountsBells) {
  // With echo off, the newline that releases the read leaves no mark, and bells take no cell, so
  // the two prints must join up as "readydone".
  Terminal s(shell("stty -echo; printf ready; read x; printf '\\a\\a\\adone'"));
  ASSERT_TRUE(s.wait_for("ready"));
  EXPECT_EQ(s.bells(), 0);
  s.send("\n");
  ASSERT_TRUE(s.wait_for("readydone"));
  EXPECT_EQ(s.bells(), 3);
}

TEST(HarnessTerminal, ScrollsAtTheBottom) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::pair<int, std::string>> rows;
  };
  // After "seq 1 30" the cursor stands on the 31st line, so a screen of 25 has scrolled by 6: 7 is
  // on top, 30 on row 24, and row 25 is empty. ESC D moves down one row and scrolls only from the
  // last one: from row 25 it pushes "top" off the screen, from row 24 it moves nothing but the
  // cursor.
  const std::vector<Case> cases = {
      {"line feeds", "seq 1 30", {{1, "7"}, {24, "30"}, {25, ""}}},
      {"ESC D on the last row", "printf 'top\\033[25;1Hbottom\\033D'", {{1, ""}, {24, "bottom"}, {25, ""}}},
      {"ESC D above the last row", "printf 'top\\033[24;1Hmiddle\\033D'", {{1, "top"}, {24, "middle"}, {25, ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal s(shell(c.script));
    expect_exit_code(s.wait_exit(), 0);
    for (const auto& [r, text] : c.rows) EXPECT_EQ(s.row(r), text) << "row " << r;
  }
}

TEST(HarnessTerminal, ReadsAllOutputWrittenJustBeforeExit) {
  struct Case {
    const char* script;
    int row;
    std::string text;
  };
  // The newline after 5000 leaves that number on row 24 and the cursor on row 25, where the third
  // case prints "end".
  const std::vector<Case> cases = {
      {"printf last", 1, "last"},
      {"seq 1 5000", 24, "5000"},
      {"seq 1 5000; printf end", 25, "end"},
  };
  // A few rounds, as the window between the last write and the exit is short.
  for (int round = 0; round < 5; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.script);
      Terminal s(shell(c.script));
      expect_exit_code(s.wait_exit(10000), 0);
      EXPECT_EQ(s.row(c.row), c.text);
    }
  }
}

TEST(HarnessTerminal, WaitRowWantsTheWholeRow) {
  // The sleep keeps the child alive, so the wait for "b" fails by its own 200 ms and not because
  // the child ended. Waiting for "bb" first makes sure the row is complete by then. wait_for,
  // unlike wait_row, is content with part of a row.
  Terminal s(shell("printf 'a\\nbb\\n'; sleep 30"));
  EXPECT_TRUE(s.wait_row(2, "bb"));
  EXPECT_FALSE(s.wait_row(2, "b", 200));
  EXPECT_TRUE(s.wait_for("b"));
}

TEST(HarnessTerminal, WaitsGiveUpAtTheTimeout) {
  Terminal s({.argv = {"sleep", "30"}});
  auto start = Clock::now();
  EXPECT_FALSE(s.wait_for("never", 300));
  EXPECT_GE(ms_since(start), 300);
  // Running out of time gives an empty optional and leaves the child running, so a caller can go
  // on to wait again.
  EXPECT_FALSE(s.wait_exit(200).has_value());
  EXPECT_FALSE(s.exited());
}

TEST(HarnessTerminal, WaitsStopEarlyOnceTheChildHasExited) {
  Terminal s(shell("printf done"));
  auto start = Clock::now();
  EXPECT_FALSE(s.wait_for("never", 20000));
  // Far below the 20 seconds allowed, so it was the child's exit that ended the wait. The bound is
  // loose to allow for a slow machine.
  EXPECT_LT(ms_since(start), 5000);
  EXPECT_TRUE(s.exited());
  EXPECT_EQ(s.row(1), "done");
}

TEST(HarnessTerminal, ReportsHowTheChildEnded) {
  struct Case {
    const char* script;
    bool signalled;
    int value;  // exit code or signal
  };
  // $$ is the shell's own process number: the shell itself dies of the signal, so the status must
  // say "signalled" and not give an exit code.
  const std::vector<Case> cases = {
      {"exit 0", false, 0},
      {"exit 3", false, 3},
      {"kill -TERM $$", true, SIGTERM},
      {"kill -USR1 $$", true, SIGUSR1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Terminal s(shell(c.script));
    if (c.signalled)
      expect_signal(s.wait_exit(), c.value);
    else
      expect_exit_code(s.wait_exit(), c.value);
  }
}

TEST(HarnessTerminal, KillSendsTheSignal) {
  // sleep runs without a shell around it and leaves SIGINT at its default, so the signal ends it
  // and shows up unchanged in the status.
  Terminal s({.argv = {"sleep", "30"}});
  s.pump(100);
  EXPECT_FALSE(s.exited());
  s.kill(SIGINT);
  expect_signal(s.wait_exit(), SIGINT);
}

TEST(HarnessTerminal, ClosingTheMasterHangsUp) {
  Terminal s({.argv = {"sleep", "30"}});
  s.pump(100);
  // Closing the master side hangs the terminal up, and the kernel sends SIGHUP to the process that
  // leads the session on it, here sleep itself.
  s.close_master();
  expect_signal(s.wait_exit(), SIGHUP);
}

TEST(HarnessTerminal, ReadsTheTerminalModesAfterTheChildHasExited) {
  struct Case {
    const char* script;
    bool echo, canonical;
  };
  // Modes belong to the terminal and not to the process, so what stty set last can still be read
  // once the child is gone. The "true" case shows that a child which changes nothing leaves the
  // starting modes, echo and line editing both on.
  const std::vector<Case> cases = {
      {"true", true, true},
      {"stty -echo", false, true},
      {"stty -echo -icanon", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Terminal s(shell(c.script));
    expect_exit_code(s.wait_exit(), 0);
    EXPECT_TRUE(s.modes_before().c_lflag & ECHO);
    EXPECT_TRUE(s.modes_before().c_lflag & ICANON);
    termios now = s.slave_modes();
    EXPECT_EQ((now.c_lflag & ECHO) != 0, c.echo);
    EXPECT_EQ((now.c_lflag & ICANON) != 0, c.canonical);
  }
}

TEST(HarnessTerminal, SendTypesKeys) {
  Terminal s(shell("read line; echo \"got:$line\""));
  s.send("abc\n");
  // The terminal's echo shows "abc" by itself; only the "got:" in front proves that the child read
  // the line.
  EXPECT_TRUE(s.wait_for("got:abc"));
  expect_exit_code(s.wait_exit(), 0);
}

TEST(HarnessTerminal, SendsMoreThanTheTerminalBuffers) {
  // cat writes back while we still type, so both directions fill up.
  Terminal s(shell("stty -echo; echo go; cat; echo end"));
  ASSERT_TRUE(s.wait_for("go"));
  // Lines are 79 characters, one short of the width, so none wraps and each takes one row: line(7)
  // is 78 x's and a 7. With their newlines, 500 of them make 40,000 bytes.
  auto line = [](int i) {
    std::string number = std::to_string(i);
    return std::string(Terminal::kCols - 1 - number.size(), 'x') + number;
  };
  std::string keys;
  for (int i = 1; i <= 500; ++i) keys += line(i) + "\n";
  s.send(keys);
  // Ctrl-D counts as end of input only at the start of a line, so it has to follow the last
  // newline. cat then ends and the shell prints "end".
  s.send("\x04");
  expect_exit_code(s.wait_exit(20000), 0);
  EXPECT_EQ(s.row(22), line(499));
  EXPECT_EQ(s.row(23), line(500));
  EXPECT_EQ(s.row(24), "end");
}

TEST(HarnessTerminal, AnswersTheChildsQueries) {
  // "ESC [6n" asks where the cursor is, and the answer "ESC [3;7R" is exactly the six bytes dd
  // reads. It carries no newline, so line mode has to be off or the read would never return. tr
  // turns ESC into E, so that the answer is shown on the screen and not obeyed by it.
  Terminal s(shell(
      "stty -icanon -echo min 1 time 0; printf '\\033[3;7H\\033[6n'; r=$(dd bs=1 count=6 2>/dev/null);"
      " printf '\\033[H'; printf '%s' \"$r\" | tr '\\033' E"));
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_EQ(s.row(1), "E[3;7R");
}

TEST(HarnessTerminal, KeepsTheRawBytes) {
  Terminal s(shell("stty -echo; printf one; read x; printf 'two\\033[1m'"));
  ASSERT_TRUE(s.wait_for("one"));
  EXPECT_EQ(s.raw(), "one");
  // Forgets "one", so the later check covers only what came after it. The colour sequence is
  // expected as it was sent, not interpreted.
  s.clear_raw();
  s.send("\n");
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_EQ(s.raw(), "two\033[1m");
}

TEST(HarnessTerminal, SetsUpTheEnvironment) {
  // Stray size variables in the test's environment must not reach the child.
  setenv("COLUMNS", "132", 1);
  const std::string asan = "verify_asan_link_order=0:detect_leaks=1";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> unset;
    std::string expected;
  };
  // In the "unset" case FOO is both added and removed, and the removal must win. No case touches
  // ASAN_OPTIONS, so the harness's own value is expected in all three.
  const std::vector<Case> cases = {
      {"defaults", {}, {}, "xterm-256color|UTC|none|none|" + asan},
      {"added and overridden", {{"FOO", "bar"}, {"TERM", "vt100"}}, {}, "vt100|UTC|bar|none|" + asan},
      {"unset", {{"FOO", "bar"}}, {"TERM", "TZ", "FOO"}, "none|none|none|none|" + asan},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // "${X-none}" gives "none" only for a variable that is not set at all; one set to nothing
    // would print as an empty field.
    Child child = shell(
        "printf '%s|%s|%s|%s|%s' \"${TERM-none}\" \"${TZ-none}\" \"${FOO-none}\" \"${COLUMNS-none}\""
        " \"${ASAN_OPTIONS-none}\"");
    child.env = c.env;
    child.unset_env = c.unset;
    Terminal s(child);
    expect_exit_code(s.wait_exit(), 0);
    EXPECT_EQ(s.row(1), c.expected);
  }
}

TEST(HarnessTerminal, FaketimeSetsTheClock) {
  // libfaketime holds the clock still at a plain date, so the seconds match however long date
  // takes to start. The zone comes from the TZ the harness sets.
  Child child{.argv = {"date", "+%Y-%m-%d %H:%M:%S %Z"}, .faketime = "2001-02-03 04:05:06"};
  Terminal s(child);
  expect_exit_code(s.wait_exit(), 0);
  EXPECT_EQ(s.row(1), "2001-02-03 04:05:06 UTC");
}

TEST(HarnessTerminal, FaketimeSetsItsVariables) {
  struct Case {
    std::optional<std::string> faketime;
    std::string expected;
  };
  const std::string lib = FAKETIME_LIBRARY;
  // A fixed date leaves the monotonic clock real, so timeouts and sleeps still pass. With "+0 x2"
  // that variable stays unset, and the monotonic clock runs at double speed too.
  const std::vector<Case> cases = {
      {std::nullopt, "none|none|none|none"},
      {"2001-02-03 04:05:06", "1|2001-02-03 04:05:06|1|" + lib},
      {"+0 x2", "none|+0 x2|1|" + lib},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faketime.value_or("no faketime"));
    Child child = shell(
        "printf '%s|%s|%s|%s' \"${FAKETIME_DONT_FAKE_MONOTONIC-none}\" \"${FAKETIME-none}\" \"${NO_FAKE_STAT-none}\""
        " \"${LD_PRELOAD-none}\"");
    child.faketime = c.faketime;
    Terminal s(child);
    expect_exit_code(s.wait_exit(), 0);
    EXPECT_EQ(s.row(1), c.expected);
  }
}

// Gone, or a zombie that only its new parent has still to reap.
bool process_ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The line reads like "1234 (sleep) S 1 ...". The name in brackets may itself hold spaces or
  // brackets, so the state letter is looked for after the last one.
  std::size_t close = line.rfind(')');
  return close != std::string::npos && line.compare(close, 3, ") Z") == 0;
}

TEST(HarnessTerminal, DestructorEndsTheChildWithItsGroupAndClosesEverything) {
  const std::size_t fds = open_fds();
  pid_t pid = -1;
  pid_t background = -1;
  {
    // The background sleep ignores the hang-up, so only the group kill ends it.
    Terminal s(shell("trap '' HUP; sleep 30 & echo $!; wait"));
    // Both process numbers are copied out, because the checks come after the block has destroyed
    // the terminal.
    pid = s.pid();
    ASSERT_TRUE(s.wait_until([&] { return !s.row(1).empty(); }));
    background = std::stoi(s.row(1));
    ASSERT_FALSE(process_ended(background));
  }
  errno = 0;
  // A zombie still accepts signal 0, so ESRCH shows that the destructor has not only killed the
  // child but also collected its status.
  EXPECT_EQ(kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  // The background sleep is not this process's child, so it cannot be waited for; its end is
  // polled every 10 ms instead.
  auto start = Clock::now();
  while (!process_ended(background) && ms_since(start) < harness::kPatienceMs) usleep(10000);
  EXPECT_TRUE(process_ended(background));
  EXPECT_EQ(open_fds(), fds);
}

TEST(HarnessTerminal, ProgramThatCannotRunThrowsAndLeaksNothing) {
  // A constructor that throws gets no destructor call, so whatever it had opened must be closed on
  // the way out. One case is a full path, the other a bare name.
  const std::size_t fds = open_fds();
  EXPECT_THROW(Terminal({.argv = {"/nonexistent/servisy"}}), std::runtime_error);
  EXPECT_THROW(Terminal({.argv = {"no-such-program-anywhere"}}), std::runtime_error);
  EXPECT_EQ(open_fds(), fds);
}

TEST(HarnessPiped, PassesInputThroughAndReportsTheExitCode) {
  struct Case {
    const char* script;
    std::string input, output;
    int code;
  };
  // The empty input ends cat only if its input is really closed. In the third case "rest" is never
  // read, and the child's early exit must not upset the run.
  const std::vector<Case> cases = {
      {"cat", "hello\n", "hello\n", 0},
      {"cat", "", "", 0},
      {"read a; echo \"[$a]\"; exit 4", "x y\nrest\n", "[x y]\n", 4},
      {"cat >/dev/null; echo end", "ignored", "end\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    auto run = harness::run_piped(c.input, {.child = shell(c.script)});
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.output, c.output);
    expect_exit_code(run.status, c.code);
  }
}

TEST(HarnessPiped, LargeInputAndOutputDoNotDeadlock) {
  std::string input;
  // A megabyte is far more than a pipe holds. If all the input were written before any output was
  // read, cat would block on its full output and stop reading.
  for (int i = 0; input.size() < (1u << 20); ++i) input += std::to_string(i) + "\n";
  auto run = harness::run_piped(input, {.child = {.argv = {"cat"}}, .timeout_ms = 30000});
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.output.size(), input.size());
  // Not EXPECT_EQ, which would print both megabytes on a failure.
  EXPECT_TRUE(run.output == input);
  expect_exit_code(run.status, 0);
}

TEST(HarnessPiped, ChildHasNoTerminal) {
  // The inner brackets run the redirection in a subshell: a failed one on ":" may end the whole
  // shell, and "none" would never be printed.
  auto run = harness::run_piped(
      "", {.child = shell("[ -t 0 ] || echo in; [ -t 1 ] || echo out; (: </dev/tty) 2>/dev/null || echo none")});
  EXPECT_EQ(run.output, "in\nout\nnone\n");
  expect_exit_code(run.status, 0);
}

// The child starts with every signal at its default and none blocked,
// whatever the test's own process was given (make starts its children
// with signals 32 and 33 ignored, which the C library cannot undo).
TEST(HarnessPiped, ChildStartsWithEverySignalAtItsDefault) {
  // The kernel's record of an action: its handler first (SIG_IGN is 1) on
  // the machines the tests run on, flags and mask 0.
  const unsigned long ignore[8] = {1};
  // The last argument is the size of the kernel's signal mask in bytes, 8, and any other size is
  // refused.
  for (int sig : {SIGUSR1, 32}) syscall(SYS_rt_sigaction, sig, ignore, nullptr, _NSIG / 8);
  sigset_t held, was;
  sigemptyset(&held);
  sigaddset(&held, SIGUSR2);
  sigprocmask(SIG_BLOCK, &held, &was);
  // Ignored and blocked signals pass through fork and exec, so grep would show any that were left.
  // Signal n is bit n - 1: on x86-64, SIGUSR1 (10) and 32 left ignored would read
  // 0000000080000200.
  auto run = harness::run_piped("", {.child = shell("exec grep -E '^Sig(Blk|Ign)' /proc/self/status")});
  sigprocmask(SIG_SETMASK, &was, nullptr);
  const unsigned char dfl[64] = {};
  for (int sig : {SIGUSR1, 32}) syscall(SYS_rt_sigaction, sig, dfl, nullptr, _NSIG / 8);
  EXPECT_EQ(run.output, "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

TEST(HarnessPiped, TimeoutKillsTheChild) {
  auto start = Clock::now();
  auto run = harness::run_piped("", {.child = {.argv = {"sleep", "30"}}, .timeout_ms = 300});
  EXPECT_TRUE(run.timed_out);
  expect_signal(run.status, SIGKILL);
  EXPECT_GE(ms_since(start), 300);
  // Well under the 30 seconds of the sleep, so the child was killed and not waited out.
  EXPECT_LT(ms_since(start), 10000);
}

TEST(HarnessPiped, ClosingTheOutputEarlyGivesTheChildSigpipe) {
  auto run = harness::run_piped("", {.child = {.argv = {"yes"}}, .close_output_after_bytes = 100});
  EXPECT_FALSE(run.timed_out);
  std::string expected;
  // Fifty times "y\n" is the 100 bytes asked for. yes writes in larger blocks, so what was read
  // beyond the limit must not appear in the output.
  for (int i = 0; i < 50; ++i) expected += "y\n";
  EXPECT_EQ(run.output, expected);
  expect_signal(run.status, SIGPIPE);
}

TEST(HarnessPiped, SetsUpTheEnvironmentAndFaketime) {
  Child child = shell("date '+%Y-%m-%d %H:%M:%S %Z'; printf '%s|%s\\n' \"$TERM\" \"$ASAN_OPTIONS\"");
  child.faketime = "2001-02-03 04:05:06";
  auto run = harness::run_piped("", {.child = child});
  EXPECT_EQ(run.output, "2001-02-03 04:05:06 UTC\nxterm-256color|verify_asan_link_order=0:detect_leaks=1\n");
  expect_exit_code(run.status, 0);
}

TEST(HarnessPiped, ProgramThatCannotRunThrows) {
  // The failure must reach the caller as an exception, not as a result with some exit code that a
  // program could have returned itself.
  EXPECT_THROW(harness::run_piped("", {.child = {.argv = {"/nonexistent/servisy"}}}), std::runtime_error);
}

}  // namespace
