// Whatever a person types or a script sends, and however the program is
// left, it must not crash, hang or spin, and the terminal must come back as
// it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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
#include "pty_screen.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace {

using harness::Child;
using harness::PipedRun;
using harness::proc_cpu_ms;
using harness::proc_state;
using harness::Screen;
using Clock = std::chrono::steady_clock;

// texts::kFrozenClock keeps delays real, texts::kFastClock makes them short.
// For inputs with hundreds of pauses: a second lasts 10 microseconds.
const std::string kFastest = texts::clock_running("100000");

// The texts as written to a pipe, control bytes and all.
const std::string kMenuRule = texts::kBottomRule + "\n";
const std::string kLastChoice = texts::kChoices.back() + "\n";
const std::string kGuessPrompt = "\n\r->";
const std::string kGuessClosing = "\n\r" + texts::kGuessClosing;
const std::string kCardsQuestion = "\n\a" + texts::kQuestion;
const std::string kCardsClosing = "\n" + texts::kLeave;
const std::string kTimerClosing = "\n" + texts::kReveal + "\n" + texts::kLeave;
const std::string kPricePrompt = "\n" + texts::kPriceAsk + "\n->";
const std::string kAmountPrompt = "\n" + texts::kAmountAsk + "\n->";
const std::string kCalcClosing = "\n" + texts::kCalcLeave;
// A tick of the countdown as it goes to the terminal.
std::string tick_bytes(int second) { return "\r\n" + texts::tick(second) + "\r\n"; }
const std::string kFirstTick = tick_bytes(0);

// ---------------------------------------------------------------------------
// CPU time and processes.

double cpu_ms(const rusage& usage) {
  auto ms = [](const timeval& tv) { return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The servisy started inside the terminal session `session` (other tests
// run their own servisy at the same time, in other sessions).
std::optional<pid_t> servisy_in_session(pid_t session) { return harness::find_in_session(session, "servisy"); }

// CPU time of every child this process has reaped so far.
double reaped_children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return cpu_ms(usage);
}

// ---------------------------------------------------------------------------
// Small helpers.



std::string regex_literal(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}/";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

Child servisy_at(const std::string& clock) { return Child{.faketime = clock}; }


// Where a person may be when they leave, reached in the terminal.
enum class Where { name_line, menu, guessing, timer };

void PrintTo(Where where, std::ostream* out) {
  static const char* const names[] = {"name line", "menu", "guessing", "timer"};
  *out << names[static_cast<int>(where)];
}


void go_to(Screen& s, Where where) {
  if (where == Where::name_line) {
    ASSERT_NO_FATAL_FAILURE(reach_name_prompt(s));
    return;
  }
  enter_name(s);
  if (where == Where::guessing) {
    s.send("1");
    ASSERT_TRUE(s.wait_until([&] { return harness::at_line_read(s, "->"); }, kWait)) << s.screen_text();
  } else if (where == Where::timer) {
    s.send("3");
    // The first tick, read from the bytes: on the screen it lasts a second,
    // which a loaded machine may not give the test to look.
    ASSERT_TRUE(raw_has(s, kFirstTick, kWait)) << visible(s.raw());
    ASSERT_FALSE(s.cursor_visible()) << visible(s.raw());
  }
}

// ---------------------------------------------------------------------------

TEST(RobustnessHarness, WaitReportsTheChildsCpuTime) {
  // The CPU bounds below mean something only if a busy child shows up.
  auto run = harness::run_piped(
      "", {.child = harness::shell("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"), .timeout_ms = 30000});
  ASSERT_FALSE(run.timed_out);
  EXPECT_GT(cpu_ms(run.usage), 50.0);
}

// Every way out, in the terminal.
struct WayOut {
  const char* name;
  Where where;
  enum How { key, signal, hang_up } how;
  std::string keys;  // for key
  int sig;           // the signal sent, or the one expected (0: exit 0)
  // Started by a script that is the session's leader: when the terminal
  // closes only the leader gets SIGHUP, the program just finds its input
  // gone.
  bool under_script = false;
};

// Names the rows in test listings instead of their bytes.
void PrintTo(const WayOut& row, std::ostream* out) { *out << row.name; }

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, GiveTheTerminalBack) {
  const WayOut& c = GetParam();
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave a core file behind
  Child child = servisy_at(texts::kFrozenClock);
  if (c.under_script) child.argv = {"/bin/sh", "-c", std::string("trap '' HUP; ") + SERVISY_BINARY + "; exit $?"};
  Screen s(child);
  go_to(s, c.where);
  if (HasFatalFailure()) return;

  if (c.how == WayOut::hang_up) {
    double before = reaped_children_cpu_ms();
    s.close_master();
    auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running long after the terminal closed";
    // Its whole life, with the start-up: a spin of even a second shows.
    EXPECT_LT(reaped_children_cpu_ms() - before, 300.0);
    // The kernel's SIGHUP, or the normal exit after the read failed.
    EXPECT_TRUE((WIFSIGNALED(*status) && WTERMSIG(*status) == SIGHUP) ||
                (WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
        << describe_status(*status);
    return;
  }

  if (c.how == WayOut::key) s.send(c.keys);
  else s.kill(c.sig);
  auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << "did not end; screen:\n" << s.screen_text();
  if (c.sig == 0) {
    expect_exit_code(status, 0);
  } else {
    ASSERT_NO_FATAL_FAILURE(expect_signal(status, c.sig));
  }
  // In the name line the terminal itself echoes Ctrl-C as "^C", which may
  // come after the program's last bytes.
  expect_terminal_given_back(s, c.where == Where::name_line);
}

INSTANTIATE_TEST_SUITE_P(
    Robustness, WaysOut,
    ::testing::Values(WayOut{"Entry5", Where::menu, WayOut::key, "5", 0},
                      WayOut{"CtrlCAtMenu", Where::menu, WayOut::key, "\x03", SIGINT},
                      WayOut{"CtrlCInNameLine", Where::name_line, WayOut::key, "\x03", SIGINT},
                      WayOut{"CtrlCInGuessing", Where::guessing, WayOut::key, "\x03", SIGINT},
                      WayOut{"CtrlCInTimer", Where::timer, WayOut::key, "\x03", SIGINT},
                      // Ctrl-D on an empty line is the end of input.
                      WayOut{"CtrlDInNameLine", Where::name_line, WayOut::key, "\x04", 0},
                      WayOut{"SigtermAtMenu", Where::menu, WayOut::signal, "", SIGTERM},
                      WayOut{"SigtermInTimer", Where::timer, WayOut::signal, "", SIGTERM},
                      WayOut{"SighupAtMenu", Where::menu, WayOut::signal, "", SIGHUP},
                      WayOut{"SighupInTimer", Where::timer, WayOut::signal, "", SIGHUP},
                      WayOut{"SigquitAtMenu", Where::menu, WayOut::signal, "", SIGQUIT},
                      WayOut{"SigquitInTimer", Where::timer, WayOut::signal, "", SIGQUIT},
                      // A crash: the terminal back, then death by the signal itself.
                      WayOut{"SigsegvAtMenu", Where::menu, WayOut::signal, "", SIGSEGV},
                      WayOut{"SigsegvInTimer", Where::timer, WayOut::signal, "", SIGSEGV},
                      WayOut{"SigbusAtMenu", Where::menu, WayOut::signal, "", SIGBUS},
                      WayOut{"SigbusInTimer", Where::timer, WayOut::signal, "", SIGBUS},
                      WayOut{"SigfpeAtMenu", Where::menu, WayOut::signal, "", SIGFPE},
                      WayOut{"SigfpeInTimer", Where::timer, WayOut::signal, "", SIGFPE},
                      WayOut{"SigillAtMenu", Where::menu, WayOut::signal, "", SIGILL},
                      WayOut{"SigillInTimer", Where::timer, WayOut::signal, "", SIGILL},
                      WayOut{"SigabrtAtMenu", Where::menu, WayOut::signal, "", SIGABRT},
                      WayOut{"SigabrtInTimer", Where::timer, WayOut::signal, "", SIGABRT},
                      WayOut{"TerminalClosedAtMenu", Where::menu, WayOut::hang_up, "", 0},
                      WayOut{"TerminalClosedInTimer", Where::timer, WayOut::hang_up, "", 0},
                      WayOut{"TerminalClosedUnderScriptAtMenu", Where::menu, WayOut::hang_up, "", 0, true},
                      WayOut{"TerminalClosedUnderScriptInTimer", Where::timer, WayOut::hang_up, "", 0, true}),
    [](const ::testing::TestParamInfo<WayOut>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------
// Suspend and resume under a shell with job control.

// bash puts its own modes back when a job stops, which would hide a program
// that left the terminal in key mode; dash leaves the terminal alone, so
// there the modes the shell sees are the ones the program left.
class JobControl : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    Child shell{.argv = {GetParam(), "-i"},
                .env = {{"PS1", "PS> "}, {"HISTFILE", ""}},
                // The clock is for servisy only; no start-up files.
                .unset_env = {"LD_PRELOAD", "ENV", "BASH_ENV", "PROMPT_COMMAND"},
                .faketime = texts::kFrozenClock};
    if (GetParam() == "bash") shell.argv = {"bash", "--norc", "--noprofile", "-i"};
    shell_.emplace(shell);
    ASSERT_TRUE(raw_has(*shell_, "PS> ")) << visible(shell_->raw());
    // The shell's own modes, for comparing after the stop.
    send_line("S=$(stty -g)");
    send_line(std::string("LD_PRELOAD=") + FAKETIME_LIBRARY + " " + SERVISY_BINARY);
    enter_name(*shell_);
    if (HasFatalFailure()) return;
    auto pid = servisy_in_session(shell_->pid());
    ASSERT_TRUE(pid.has_value()) << "no servisy under the shell";
    pid_ = *pid;
  }

  void TearDown() override {
    // It runs in its own process group, out of reach of the harness's kill;
    // only if it is still the same process.
    if (pid_ > 0 && shell_ && servisy_in_session(shell_->pid()) == pid_) {
      kill(pid_, SIGKILL);
      // The shell reaps it; then what libfaketime kept for it can go.
      shell_->wait_until([&] { char state = proc_state(pid_); return state == '?' || state == 'Z'; });
      harness::forget_faketime_files(pid_);
    }
  }

  void send_line(const std::string& line) { shell_->send(line + "\r"); }

  // Runs `test` in the shell and waits for its answer: the command prints
  // "<tag>yes" or "<tag>no", with the tag made by arithmetic so that the
  // echoed command line itself does not match.
  bool shell_says(const std::string& test) {
    static int n = 0;
    ++n;
    std::string tag = "R" + std::to_string(n) + "_";
    shell_->clear_raw();
    send_line("if " + test + "; then echo R$((" + std::to_string(n) + "))_yes; else echo R$((" + std::to_string(n) +
              "))_no; fi");
    bool answered = shell_->wait_until([&] {
      return shell_->raw().find(tag + "yes") != std::string::npos || shell_->raw().find(tag + "no") != std::string::npos;
    });
    EXPECT_TRUE(answered) << visible(shell_->raw());
    return shell_->raw().find(tag + "yes") != std::string::npos;
  }

  // Ctrl-Z: the program must give the screen back before it stops.
  void suspend() {
    shell_->clear_raw();
    shell_->send("\x1a");
    ASSERT_TRUE(raw_has(*shell_, "Stopped")) << visible(shell_->raw());
    ASSERT_TRUE(raw_has(*shell_, "PS> ")) << visible(shell_->raw());
    EXPECT_EQ(proc_state(pid_), 'T');
    std::string raw = shell_->raw();
    EXPECT_LT(raw.find(texts::kRelease), raw.find("Stopped")) << visible(raw);
    EXPECT_TRUE(shell_->cursor_visible());
    // Canonical mode with echo, as the shell had it before the program ran.
    EXPECT_TRUE(shell_says("[ \"$(stty -g)\" = \"$S\" ]"));
    EXPECT_TRUE(shell_says("stty -a | tr ' ;' '\\n\\n' | grep -qx icanon && stty -a | tr ' ;' '\\n\\n' | grep -qx echo"));
  }

  // fg: waits until the program runs again.
  void resume() {
    shell_->clear_raw();
    send_line("fg");
    EXPECT_TRUE(shell_->wait_until([&] { return proc_state(pid_) != 'T'; })) << "still stopped";
  }

  std::optional<Screen> shell_;
  pid_t pid_ = -1;
};

TEST_P(JobControl, SuspendAtMenuAndResumeTakesKeysAgain) {
  ASSERT_NO_FATAL_FAILURE(suspend());
  resume();
  // Waiting again: one key, no Enter, reaches the menu.
  ASSERT_TRUE(shell_->wait_until([&] { return harness::waiting_for_input(*shell_); }, kWait)) << visible(shell_->raw());
  shell_->send("7");
  EXPECT_TRUE(shell_->wait_for(texts::kChoiceError)) << shell_->screen_text();
  termios modes = shell_->slave_modes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
}

TEST_P(JobControl, SuspendInTimerAndResumeHidesTheCursorAgain) {
  shell_->send("3");
  ASSERT_TRUE(shell_->wait_until(
      [&] { return !shell_->cursor_visible() && shell_->screen_text().find("0: 0") != std::string::npos; }, 8000))
      << shell_->screen_text();
  ASSERT_NO_FATAL_FAILURE(suspend());
  resume();
  EXPECT_TRUE(shell_->wait_until([&] { return !shell_->cursor_visible(); })) << visible(shell_->raw());
}

// The console holds the line being typed: a stop and a resume lose none of it.
TEST_P(JobControl, SuspendInALineReadKeepsWhatWasTyped) {
  shell_->send("4");
  ASSERT_TRUE(shell_->wait_for(texts::kPriceAsk)) << shell_->screen_text();
  shell_->send("2.55\x7f");
  ASSERT_TRUE(shell_->wait_until([&] { return shell_->cursor().col == 6; })) << shell_->screen_text();
  ASSERT_NO_FATAL_FAILURE(suspend());
  resume();
  shell_->wait_until([&] { return (shell_->slave_modes().c_lflag & ICANON) == 0; });
  shell_->send(" 3\r");
  EXPECT_TRUE(shell_->wait_for("Stoimost':7.50")) << shell_->screen_text();
}

TEST_P(JobControl, ContinuedInTheBackgroundItDoesNotSpin) {
  ASSERT_NO_FATAL_FAILURE(suspend());
  shell_->clear_raw();
  send_line("bg");
  ASSERT_TRUE(raw_has(*shell_, "PS> ")) << visible(shell_->raw());
  // Settled: stopped at the terminal, or waiting for it.
  ASSERT_TRUE(shell_->wait_until(
      [&] { return proc_state(pid_) == 'T' || harness::blocked_reading_stdin(pid_); }, kWait))
      << "state " << proc_state(pid_);
  double before = proc_cpu_ms(pid_);
  shell_->pump(1000);
  double used = proc_cpu_ms(pid_) - before;
  EXPECT_LT(used, 20.0) << "state " << proc_state(pid_);
  // Back in front, it still works and ends normally.
  resume();
  ASSERT_TRUE(shell_->wait_until([&] { return harness::waiting_for_input(*shell_); }, kWait)) << visible(shell_->raw());
  shell_->send("5");
  ASSERT_TRUE(raw_has(*shell_, "PS> ")) << visible(shell_->raw());
  EXPECT_TRUE(shell_says("[ $? -eq 0 ]"));
}

INSTANTIATE_TEST_SUITE_P(Robustness, JobControl, ::testing::Values("bash", "dash"),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

// A handled signal (here SIGCONT) cuts the countdown's first sleep short:
// the program sleeps again for the rest of its second, no tick comes early. On
// a clock slowed a thousand times a second is a quarter of an hour, so the
// rest is far from over when the harness looks.
TEST(Delays, ASignalInTheMiddleLeavesOnlyTheRestToSleep) {
  Screen s(servisy_at(texts::clock_running("0.001")));
  ASSERT_NO_FATAL_FAILURE(enter_name(s));
  s.send("3");
  ASSERT_TRUE(raw_has(s, texts::kInstruction)) << visible(s.raw());
  std::optional<std::chrono::nanoseconds> first;
  await(s, "the first second's sleep", [&] { return (first = harness::asleep_for(s)).has_value(); });
  const std::size_t before = s.raw().size();
  const std::optional<pid_t> pid = harness::program_in(s);
  ASSERT_TRUE(pid.has_value());
  kill(*pid, SIGCONT);
  std::optional<std::chrono::nanoseconds> rest;
  await(s, "a sleep for the rest", [&] {
    rest = harness::asleep_for(s);
    return (rest && *rest < *first) || s.raw().find(kFirstTick, before) != std::string::npos;
  });
  EXPECT_EQ(s.raw().find(kFirstTick, before), std::string::npos) << "a tick came early";
  ASSERT_TRUE(rest.has_value());
  EXPECT_GT(*rest, *first / 2);
}

// Under a leader that leaves the terminal as the job left it (a shell would
// put its own modes back), the terminal after a stop and after the resume
// is the program's own doing.
TEST(JobControlOnItsOwn, AStopGivesTheTerminalBackAndTheResumeTakesItAgain) {
  for (bool in_timer : {false, true}) {
    SCOPED_TRACE(in_timer ? "in the countdown" : "at the menu");
    Screen s(Child{.argv = {JOB_LEADER, SERVISY_BINARY}, .faketime = texts::kFrozenClock});
    ASSERT_NO_FATAL_FAILURE(enter_name(s));
    const std::optional<pid_t> pid = servisy_in_session(s.pid());
    ASSERT_TRUE(pid.has_value());
    if (in_timer) {
      s.send("3");
      ASSERT_TRUE(raw_has(s, tick_bytes(1))) << visible(s.raw());
      ASSERT_FALSE(s.cursor_visible());
    }
    const termios taken = s.slave_modes();
    kill(-*pid, SIGTSTP);  // as the terminal's Ctrl-Z sends it, to the job
    await(s, "the stop", [&] { return proc_state(*pid) == 'T'; });
    s.read_pending();
    expect_same_modes(s.modes_before(), s.slave_modes());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(s.raw().ends_with(texts::kRelease)) << visible(s.raw());
    kill(-*pid, SIGCONT);
    await(s, "the terminal taken again", [&] { return proc_state(*pid) != 'T' && (s.slave_modes().c_lflag & ICANON) == 0; });
    expect_same_modes(taken, s.slave_modes());
    if (in_timer) {
      await(s, "the cursor hidden again", [&] { return !s.cursor_visible(); });
      s.send("x");
      await_text(s, texts::kReveal);
    } else {
      s.send("4");
      await_text(s, texts::kPriceAsk);
    }
    kill(*pid, SIGKILL);
    s.wait_exit(kWait);
    harness::forget_faketime_files(*pid);
  }
}

// Started straight from the terminal (xterm -e, ssh -t, exec) the program is
// the session's leader: nobody could continue it, so the kernel drops the
// stop. Ctrl-Z must then leave it as it was, keys and cursor.
TEST(CtrlZWithNothingToStopIt, LeavesTheProgramAsItWas) {
  for (Where where : {Where::menu, Where::timer}) {
    SCOPED_TRACE(::testing::PrintToString(where));
    Screen s(servisy_at(texts::kFrozenClock));
    go_to(s, where);
    if (HasFatalFailure()) return;
    s.clear_raw();
    s.send("\x1a");
    // The screen given back for the stop, which the kernel then drops.
    ASSERT_TRUE(raw_has(s, texts::kRelease)) << visible(s.raw());
    if (where == Where::timer) {
      EXPECT_TRUE(s.wait_until([&] { return !s.cursor_visible(); }, kWait)) << "cursor shown; " << visible(s.raw());
      EXPECT_NE(proc_state(s.pid()), 'T');
      continue;
    }
    ASSERT_TRUE(s.wait_until([&] { return harness::waiting_for_input(s); }, kWait)) << visible(s.raw());
    EXPECT_NE(proc_state(s.pid()), 'T');
    EXPECT_EQ(s.slave_modes().c_lflag & (ICANON | ECHO), 0u) << "the terminal is left in canonical mode with echo";
    s.send("7");
    EXPECT_TRUE(s.wait_for(texts::kChoiceError)) << s.screen_text();
  }
}

// Started under nohup, or with Ctrl-C and Ctrl-Z ignored by whoever started it: the
// program keeps the ignored signals ignored instead of dying of them.
TEST(IgnoredSignals, StayIgnored) {
  Child child = servisy_at(texts::kFrozenClock);
  child.argv = {"/bin/sh", "-c", std::string("trap '' HUP INT TSTP; exec ") + SERVISY_BINARY};
  Screen s(child);
  ASSERT_NO_FATAL_FAILURE(enter_name(s));
  s.kill(SIGHUP);
  // The terminal passes keys on in order: by the time "7" is read, Ctrl-C
  // and Ctrl-Z have been sent as signals, and ignored.
  s.send("\x03\x1a" "7");
  ASSERT_TRUE(s.wait_for(texts::kChoiceError, kWait)) << s.screen_text();
  ASSERT_FALSE(s.exited()) << "raw status " << s.wait_exit(0).value_or(-1);
  EXPECT_NE(proc_state(s.pid()), 'T');
  ASSERT_TRUE(s.wait_for(texts::kContinue)) << s.screen_text();
  s.send("x");
  s.send("5");
  expect_exit_code(s.wait_exit(), 0);
}

// ---------------------------------------------------------------------------
// Waiting costs nothing.

class Waiting : public ::testing::TestWithParam<Where> {};

TEST_P(Waiting, UsesNoCpu) {
  Screen s(servisy_at(texts::kFrozenClock));
  go_to(s, GetParam());
  if (HasFatalFailure()) return;
  double before = proc_cpu_ms(s.pid());
  if (GetParam() == Where::timer) {
    // Three ticks on from the first: it counts, and sleeps between.
    ASSERT_TRUE(raw_has(s, tick_bytes(3))) << visible(s.raw());
  } else {
    s.pump(3000);
    ASSERT_TRUE(harness::at_menu(s)) << s.screen_text();
  }
  double used = proc_cpu_ms(s.pid()) - before;
  EXPECT_LT(used, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Robustness, Waiting, ::testing::Values(Where::menu, Where::timer),
                         [](const ::testing::TestParamInfo<Where>& row) {
                           return std::string(row.param == Where::menu ? "AtMenu" : "InTimer");
                         });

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
  PipedRun run = harness::run_piped(input, {.child = servisy_at(kFastest), .timeout_ms = 30000});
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
    PipedRun run = harness::run_piped(c.name + "\n5", {.child = servisy_at(texts::kFastClock), .timeout_ms = 20000});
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
    PipedRun run = harness::run_piped(c.name + "\n5", {.child = servisy_at(texts::kFastClock)});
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
    Screen s(child);
    auto status = s.wait_exit();
    unlink(path);
    expect_exit_code(status, 0);
    std::string shown = texts::greeting(c.greeted);
    // the screen shows a tab as the blanks to the next stop
    if (std::size_t tab = shown.find('\t'); tab != std::string::npos) shown.replace(tab, 1, std::string(8 - tab % 8, ' '));
    EXPECT_EQ(s.row(2), shown.substr(0, Screen::kCols)) << s.screen_text();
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
    Child child = servisy_at(texts::kFrozenClock);
    if (t.term) child.env.push_back({"TERM", *t.term});
    else child.unset_env.push_back("TERM");
    Screen s(child);
    ASSERT_NO_FATAL_FAILURE(reach_name_prompt(s));
    s.send(c.typed + "\r");
    ASSERT_TRUE(s.wait_for(texts::kChoices.back())) << s.screen_text();
    ASSERT_TRUE(s.wait_for(texts::kBottomRule)) << s.screen_text();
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
    for (int r = 1; r <= Screen::kRows && !first; ++r)
      if (s.row(r) == texts::kChoices[0]) first = r;
    ASSERT_GT(first, 0) << s.screen_text();
    ASSERT_LE(first + 5, Screen::kRows) << s.screen_text();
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
    PipedRun run = harness::run_piped("Ivan\n1" + c.keys, {.child = servisy_at(model::faketime_at(t))});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, 0);
    std::string result = "\n\r" + (c.wins ? texts::kGuessWon : texts::guess_lost(1));
    EXPECT_EQ(count(run.output, result + kGuessClosing), 1u) << visible(run.output);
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
        harness::run_piped("Ivan\n4" + c.price + "\n" + c.amount + "\n", {.child = servisy_at(texts::kFastClock)});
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
  PipedRun run = harness::run_piped(input, {.child = servisy_at(kFastest), .timeout_ms = 60000});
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
    PipedRun run = harness::run_piped(input, {.child = servisy_at(texts::kFastClock), .timeout_ms = 10000,
                                              .close_output_after_bytes = limit});
    ASSERT_FALSE(run.timed_out);
    expect_exit_code(run.status, 0);
    EXPECT_EQ(run.output.size(), limit);
  }
}

}  // namespace
