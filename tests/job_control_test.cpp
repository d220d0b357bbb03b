// Stops and resumes, under shells with job control and under a leader that
// leaves the terminal alone, and the signals a session meets on the way.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

#include "expect.h"
#include "faketime.h"
#include "proc.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace {

using harness::proc_cpu_ms;
using harness::proc_state;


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
    await_bytes(*shell_, "PS> ");
    // The shell's own modes, for comparing after the stop.
    send_line("S=$(stty -g)");
    send_line(std::string("LD_PRELOAD=") + FAKETIME_LIBRARY + " " + SERVISY_BINARY);
    reach(*shell_, Where::menu);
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
    await(*shell_, "the shell's answer " + tag, [&] {
      return shell_->raw().find(tag + "yes") != std::string::npos || shell_->raw().find(tag + "no") != std::string::npos;
    });
    return shell_->raw().find(tag + "yes") != std::string::npos;
  }

  // Ctrl-Z: the program must give the screen back before it stops.
  void suspend() {
    shell_->clear_raw();
    shell_->send("\x1a");
    await_bytes(*shell_, "Stopped");
    await_bytes(*shell_, "PS> ");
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
    await(*shell_, "the program running again", [&] { return proc_state(pid_) != 'T'; });
  }

  std::optional<Terminal> shell_;
  pid_t pid_ = -1;
};

TEST_P(JobControl, SuspendAtMenuAndResumeTakesKeysAgain) {
  ASSERT_NO_FATAL_FAILURE(suspend());
  resume();
  // Waiting again: one key, no Enter, reaches the menu.
  settle(*shell_);
  shell_->send("7");
  await_text(*shell_, texts::kChoiceError);
  termios modes = shell_->slave_modes();
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
}

// The shell writes on the screen while the program is stopped (here it
// clears it); fg shows the program's screen again, the cursor where it was.
TEST_P(JobControl, AResumeShowsTheProgramsScreenAgain) {
  shell_->send("4");
  await_text(*shell_, texts::kPriceAsk);
  shell_->send("2.5");
  settle(*shell_);
  const std::string before = shell_->screen_text();
  const harness::Pos cursor = shell_->cursor();
  ASSERT_NO_FATAL_FAILURE(suspend());
  send_line("clear");
  await(*shell_, "the screen cleared", [&] { return shell_->row(2).empty() && shell_->row(3).empty(); });
  resume();
  await(*shell_, "the program's screen again",
        [&] { return shell_->screen_text() == before && shell_->cursor() == cursor; });
  // and the line read goes on where it was
  shell_->send(" 3\r");
  await_text(*shell_, "Stoimost':7.50");
}

TEST_P(JobControl, SuspendInTimerAndResumeHidesTheCursorAgain) {
  shell_->send("3");
  await(*shell_, "the first tick, the cursor hidden",
        [&] { return !shell_->cursor_visible() && shell_->screen_text().find("0: 0") != std::string::npos; });
  ASSERT_NO_FATAL_FAILURE(suspend());
  resume();
  await(*shell_, "the cursor hidden again", [&] { return !shell_->cursor_visible(); });
}

// The console holds the line being typed: a stop and a resume lose none of it.
TEST_P(JobControl, SuspendInALineReadKeepsWhatWasTyped) {
  shell_->send("4");
  await_text(*shell_, texts::kPriceAsk);
  shell_->send("2.55\x7f");
  await(*shell_, "the line's keys taken", [&] { return shell_->cursor().col == 6; });
  ASSERT_NO_FATAL_FAILURE(suspend());
  resume();
  await_key_mode(*shell_);
  shell_->send(" 3\r");
  await_text(*shell_, "Stoimost':7.50");
}

TEST_P(JobControl, ContinuedInTheBackgroundItDoesNotSpin) {
  ASSERT_NO_FATAL_FAILURE(suspend());
  // Continued behind twice: the second continue finds it stopped by the
  // terminal's own stop signals, not by Ctrl-Z, and the shell's modes then
  // no longer the ones the program found.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) send_line("stty -echoctl; S=$(stty -g)");
    shell_->clear_raw();
    send_line("bg");
    await_bytes(*shell_, "PS> ");
    // Settled: stopped at the terminal, or waiting for it.
    await(*shell_, "a stop at the terminal, or a read of it",
          [&] { return proc_state(pid_) == 'T' || harness::blocked_reading_stdin(pid_); });
    // The terminal is the shell's in front: the program, behind, left its
    // modes alone.
    EXPECT_TRUE(shell_says("[ \"$(stty -g)\" = \"$S\" ]"));
  }
  double before = proc_cpu_ms(pid_);
  shell_->pump(1000);
  double used = proc_cpu_ms(pid_) - before;
  EXPECT_LT(used, 20.0) << "state " << proc_state(pid_);
  // Back in front, it still works and ends normally.
  resume();
  settle(*shell_);
  shell_->send("5");
  await_bytes(*shell_, "PS> ");
  EXPECT_TRUE(shell_says("[ $? -eq 0 ]"));
}

INSTANTIATE_TEST_SUITE_P(Robustness, JobControl, ::testing::Values("bash", "dash"),
                         [](const ::testing::TestParamInfo<std::string>& row) { return row.param; });

// A handled signal (here SIGCONT) cuts the countdown's first sleep short:
// the program sleeps again for the rest of its second, no tick comes early. On
// a clock slowed a thousand times a second is a quarter of an hour, so the
// rest is far from over when the harness looks.
TEST(Delays, ASignalInTheMiddleLeavesOnlyTheRestToSleep) {
  Session s(on_clock(texts::clock_running("0.001")));
  reach(s, Where::menu);
  s.send("3");
  await_bytes(s, texts::kInstruction);
  std::optional<std::chrono::nanoseconds> first;
  await(s, "the first second's sleep", [&] { return (first = harness::asleep_for(s)).has_value(); });
  const std::size_t before = s.raw().size();
  const std::optional<pid_t> pid = harness::program_in(s);
  ASSERT_TRUE(pid.has_value());
  kill(*pid, SIGCONT);
  std::optional<std::chrono::nanoseconds> rest;
  await(s, "a sleep for the rest", [&] {
    rest = harness::asleep_for(s);
    return (rest && *rest < *first) || s.raw().find(tick_bytes(0), before) != std::string::npos;
  });
  EXPECT_EQ(s.raw().find(tick_bytes(0), before), std::string::npos) << "a tick came early";
  ASSERT_TRUE(rest.has_value());
  EXPECT_GT(*rest, *first / 2);
}

// servisy as the job of a leader that leaves the terminal as the job left
// it (job_leader.cpp; a shell would put its own modes back), at the menu:
// what the terminal is after a stop or a resume is the program's own doing.
// Ended, and its libfaketime files gone, when done with.
struct JobUnderLeader {
  JobUnderLeader() : s(Child{.argv = {JOB_LEADER, SERVISY_BINARY}, .faketime = texts::kFrozenClock}) {
    reach(s, Where::menu);
    pid = servisy_in_session(s.pid()).value_or(-1);
    if (pid < 0) throw std::runtime_error("no servisy under the job leader");
  }
  ~JobUnderLeader() {
    kill(pid, SIGKILL);
    s.wait_exit();
    harness::forget_faketime_files(pid);
  }
  JobUnderLeader(const JobUnderLeader&) = delete;
  JobUnderLeader& operator=(const JobUnderLeader&) = delete;

  // As the terminal's Ctrl-Z and a shell's fg send them, to the job.
  void stop(int sig = SIGTSTP) { kill(-pid, sig); }
  void resume() { kill(-pid, SIGCONT); }
  void await_stopped() {
    await(s, "the stop", [&] { return proc_state(pid) == 'T'; });
  }
  void await_taken_again() {
    await(s, "the terminal taken again", [&] { return proc_state(pid) != 'T' && harness::in_key_mode(s); });
  }

  Terminal s;
  pid_t pid = -1;
};

// Going on after a resume: the countdown stops at a key, the menu takes 4.
void answers_its_next_key(Terminal& s, bool in_timer) {
  s.send(in_timer ? "x" : "4");
  await_text(s, in_timer ? texts::kReveal : texts::kPriceAsk);
}

// Each stop signal, sent to the job in the foreground: Ctrl-Z's, and the
// two a terminal sends a background job (here sent from outside).
TEST(JobControlOnItsOwn, AStopGivesTheTerminalBackAndTheResumeTakesItAgain) {
  for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU})
  for (bool in_timer : {false, true}) {
    SCOPED_TRACE(std::string(strsignal(sig)) + (in_timer ? ", in the countdown" : ", at the menu"));
    JobUnderLeader job;
    Terminal& s = job.s;
    if (in_timer) {
      s.send("3");
      await_tick(s, 1);
      ASSERT_FALSE(s.cursor_visible());
    }
    const termios taken = s.slave_modes();
    job.stop(sig);
    job.await_stopped();
    s.read_pending();
    expect_same_modes(s.modes_before(), s.slave_modes());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(s.raw().ends_with(texts::kRelease)) << visible(s.raw());
    job.resume();
    job.await_taken_again();
    expect_same_modes(taken, s.slave_modes());
    if (in_timer) await(s, "the cursor hidden again", [&] { return !s.cursor_visible(); });
    answers_its_next_key(s, in_timer);
  }
}

// A stop the program cannot see (SIGSTOP from outside), the terminal set
// back to the shell's cooked modes meanwhile: the continue takes it again.
TEST(JobControlOnItsOwn, AContinueAfterAStopFromOutsideTakesTheTerminalAgain) {
  for (bool in_timer : {false, true}) {
    SCOPED_TRACE(in_timer ? "in the countdown" : "at the menu");
    JobUnderLeader job;
    Terminal& s = job.s;
    if (in_timer) {
      s.send("3");
      await_tick(s, 1);
    }
    const termios taken = s.slave_modes();
    job.stop(SIGSTOP);
    job.await_stopped();
    s.set_slave_modes(s.modes_before());
    job.resume();
    job.await_taken_again();
    expect_same_modes(taken, s.slave_modes());
    answers_its_next_key(s, in_timer);
  }
}

// Ctrl-Z in the middle of a write call, just where an escape sequence is
// cut (a preloaded write raises it between the halves): the handled
// signals are held around the call, so the terminal is given back after
// the whole of it, never inside its ESC D; the resume goes on as before.
TEST(JobControlOnItsOwn, ACtrlZInTheMiddleOfAWriteWaitsForTheWholeOfIt) {
  Session s(Child{.argv = {JOB_LEADER, SERVISY_BINARY},
                   .env = {{"LD_PRELOAD", SPLIT_WRITE}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}}});
  reach(s, Where::menu);
  const pid_t pid = servisy_in_session(s.pid()).value_or(-1);
  ASSERT_GT(pid, 0);
  s.clear_raw();
  s.send("1");  // the guessing game's first line begins with ESC D
  await(s, "the stop", [&] { return proc_state(pid) == 'T'; });
  s.read_pending();
  const std::string raw = s.raw();
  const std::size_t release = raw.find(texts::kRelease);
  ASSERT_NE(release, std::string::npos) << visible(raw);
  // the whole ESC D before anything of the giving back (the keypad's reset, then the release)
  const std::size_t given_back = std::min(release, raw.find("\x1b[?1l"));
  EXPECT_LT(raw.find("\x1b" "D"), given_back) << "given back inside the write: " << visible(raw);
  kill(-pid, SIGCONT);
  await(s, "the terminal taken again", [&] { return proc_state(pid) != 'T' && harness::in_key_mode(s); });
  await_text(s, texts::kGuessLine1);
  kill(pid, SIGKILL);
  s.wait_exit();
}

// A supervisor's storm of continues and stops, each stop sent right after
// a continue or just as the program runs again: every stop finds the
// terminal given back (none in key mode), and after the storm the program
// goes on in key mode.
TEST(JobControlOnItsOwn, AStormOfContinuesAndStopsNeverStopsItInKeyMode) {
  JobUnderLeader job;
  int stopped_in_key_mode = 0;
  for (int i = 0; i < 1000; ++i) {
    job.resume();
    // the stop just as it runs again: some land while it takes the terminal back
    if (i % 2 == 1) await(job.s, "the continue", [&] { return proc_state(job.pid) != 'T'; });
    job.stop();
    job.await_stopped();
    if ((job.s.slave_modes().c_lflag & (ICANON | ECHO)) != (ICANON | ECHO)) ++stopped_in_key_mode;
  }
  EXPECT_EQ(stopped_in_key_mode, 0) << "of 1000 stops";
  job.resume();
  job.await_taken_again();
  job.s.send("4");
  await_text(job.s, texts::kPriceAsk);
}

// Started straight from the terminal (xterm -e, ssh -t, exec) the program is
// the session's leader: nobody could continue it, so the kernel drops the
// stop. Ctrl-Z must then leave it as it was, keys and cursor.
TEST(CtrlZWithNothingToStopIt, LeavesTheProgramAsItWas) {
  for (Where where : {Where::menu, Where::countdown}) {
    SCOPED_TRACE(::testing::PrintToString(where));
    Session s;
    reach(s, where);
    if (HasFatalFailure()) return;
    s.clear_raw();
    s.send("\x1a");
    // The screen given back for the stop, which the kernel then drops.
    await_bytes(s, texts::kRelease);
    if (where == Where::countdown) {
      await(s, "the cursor hidden again", [&] { return !s.cursor_visible(); });
      EXPECT_NE(proc_state(s.pid()), 'T');
      continue;
    }
    settle(s);
    EXPECT_NE(proc_state(s.pid()), 'T');
    EXPECT_EQ(s.slave_modes().c_lflag & (ICANON | ECHO), 0u) << "the terminal is left in canonical mode with echo";
    s.send("7");
    await_text(s, texts::kChoiceError);
  }
}

// Started under nohup, or with Ctrl-C and Ctrl-Z ignored by whoever started it: the
// program keeps the ignored signals ignored instead of dying of them.
TEST(IgnoredSignals, StayIgnored) {
  Child child = on_clock();
  child.argv = {"/bin/sh", "-c", std::string("trap '' HUP INT TSTP; exec ") + SERVISY_BINARY};
  Session s(child);
  reach(s, Where::menu);
  s.kill(SIGHUP);
  // The terminal passes keys on in order: by the time "7" is read, Ctrl-C
  // and Ctrl-Z have been sent as signals, and ignored.
  s.send("\x03\x1a" "7");
  await_text(s, texts::kChoiceError);
  ASSERT_FALSE(s.exited()) << "raw status " << s.wait_exit(0).value_or(-1);
  EXPECT_NE(proc_state(s.pid()), 'T');
  await_text(s, texts::kContinue);
  s.send("x");
  s.send("5");
  expect_exit_code(s.wait_exit(), 0);
}

}  // namespace
