// Faults a real system throws at the program: system calls interrupted or
// refused (put in with strace's fault injection), a terminal that stops
// taking output, a terminal it may never read, an exception nobody catches.
// Each one must leave the session whole and the terminal given back.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "expect.h"
#include "proc.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"

namespace {

using harness::Child;
using harness::Terminal;


bool in_poll(pid_t pid) {
  auto call = harness::current_syscall(pid);
  long n = call ? call->number : -1;
#ifdef SYS_poll
  if (n == SYS_poll) return true;
#endif
  return n == SYS_ppoll;
}

// Every entertainment once, each step typed when the program waits for it.
const std::vector<std::string> kWholeSession = {
    "Ivan\r",
    "1", "11\r", "11\r", "11\r", " ", " ",  // three misses, the closing, the continue prompt
    "2", "n\r", " ", " ",                    // one question, the closing
    "3x", " ", " ",                          // the timer stopped at its first tick
    "4", "2.5 3\r", " ", " ",                // the calculator
    "5",
};

// Drives the whole session in `s`; returns the last screen.
std::string play_whole_session(Terminal& s) {
  for (const std::string& keys : kWholeSession) {
    settle(s);
    s.send(keys);
  }
  expect_exit_code(s.wait_exit(), 0);
  return s.screen_text();
}

struct Fault {
  const char* name;
  std::string call;
  std::string error;
  std::string when;  // strace's: the call's N-th time, a range, or a step
};

void PrintTo(const Fault& f, std::ostream* out) { *out << f.call << " " << f.error << " when=" << f.when; }

class FaultInjection : public testing::TestWithParam<Fault> {};

TEST_P(FaultInjection, TheSessionGoesOnAsWithoutFaults) {
  const Fault& f = GetParam();
  Session reference;
  std::string expected = play_whole_session(reference);

  // Only the calls on the terminal (-P), so that the faults meet the
  // program's own reads and writes, not the loading of its libraries; a
  // sleep names no file, so it is counted whole.
  std::string filter = f.call == "clock_nanosleep" ? "" : "-P \"$(tty)\" ";
  std::string script = "exec strace -f -qq -o /dev/null " + filter + "-e trace=" + f.call + " -e inject=" + f.call +
                       ":error=" + f.error + ":when=" + f.when + " \"$0\"";
  // LeakSanitizer cannot work under a tracer.
  Session s(Child{.argv = {"/bin/sh", "-c", script, SERVISY_BINARY},
                 .env = {{"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}},
                 .faketime = texts::kFrozenClock});
  std::string got = play_whole_session(s);
  EXPECT_EQ(got, expected);
  expect_terminal_given_back(s, false);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FaultInjection,
    testing::Values(Fault{"ReadInterruptedFirst", "read", "EINTR", "1..3"},
                    Fault{"ReadInterruptedOften", "read", "EINTR", "2+2"},
                    Fault{"ReadRefused", "read", "EAGAIN", "1+3"},
                    Fault{"PollInterrupted", "poll", "EINTR", "1+2"},
                    Fault{"WriteInterruptedFirst", "write", "EINTR", "1..3"},
                    Fault{"WriteInterruptedOften", "write", "EINTR", "2+2"},
                    Fault{"WriteRefused", "write", "EAGAIN", "1+3"},
                    Fault{"IoctlInterruptedAtStart", "ioctl", "EINTR", "1..4"},
                    Fault{"IoctlInterruptedOften", "ioctl", "EINTR", "3+2"},
                    // the change to key mode, and the one back, as the calls fall today
                    Fault{"IoctlInterruptedKeyMode", "ioctl", "EINTR", "5"},
                    Fault{"IoctlInterruptedGivingBack", "ioctl", "EINTR", "8"},
                    Fault{"SleepInterrupted", "clock_nanosleep", "EINTR", "1+2"}),
    [](const testing::TestParamInfo<Fault>& p) { return std::string(p.param.name); });

// A tick of the countdown costs four system calls, written out by strace:
// the sleep, one look at the keyboard, the wait for room and the write.
// The signals that give the terminal back are held around the write
// without a call of their own.
TEST(Ticks, TakeFourSystemCallsEach) {
  // named for this test process: another tree's tests may run beside it
  const std::string log = testing::TempDir() + "ticks." + std::to_string(getpid()) + ".strace";
  std::string script = "exec strace -f -qq -o '" + log + "' \"$0\"";
  Terminal s(Child{.argv = {"/bin/sh", "-c", script, SERVISY_BINARY},
                   .env = {{"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}}});
  reach(s, Where::menu);
  s.send("3");
  await_text(s, texts::tick(3));
  s.send("x");
  await_text(s, texts::kReveal);
  s.send(" ");
  await_text(s, texts::kContinue);
  s.send(" ");
  reach(s, Where::menu);
  s.send("5");
  expect_exit_code(s.wait_exit(), 0);

  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  std::filesystem::remove(log);
  auto tick_write = [&](int second) {
    const std::string tick = "\\n" + texts::tick(second) + "\\n";
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (calls[i].find("write(1, ") != std::string::npos && calls[i].find(tick) != std::string::npos) return i;
    return calls.size();
  };
  for (int second = 1; second <= 3; ++second) {
    std::size_t from = tick_write(second - 1), to = tick_write(second);
    ASSERT_LT(to, calls.size()) << "no write of tick " << second;
    std::string between;
    for (std::size_t i = from + 1; i <= to; ++i) between += calls[i] + "\n";
    EXPECT_LE(to - from, 4u) << "the calls of tick " << second << ":\n" << between;
  }
}

// A wait that itself fails is not a terminal ready: the output has failed,
// the program says so and ends with status 1, the terminal given back.
TEST(FailingPoll, EndsTheProgramWithStatus1AndTheTerminalBack) {
  std::string script = "exec strace -f -qq -o /dev/null -e trace=poll -e inject=poll:error=ENOMEM \"$0\"";
  Session s(Child{.argv = {"/bin/sh", "-c", script, SERVISY_BINARY},
                   .env = {{"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}},
                   .faketime = texts::kFrozenClock});
  expect_exit_code(s.wait_exit(), 1);
  expect_same_modes(s.modes_before(), s.slave_modes());
  EXPECT_TRUE(s.cursor_visible());
  EXPECT_NE(s.raw().find("servisy: cannot write the output: Cannot allocate memory"), std::string::npos)
      << visible(s.raw());
}

// ---------------------------------------------------------------------------

// O_NONBLOCK on the terminal's open file, as a program that died can leave
// it, then Ctrl-S: the terminal refuses output until Ctrl-Q.
TEST(FrozenTerminal, OutputWaitsForCtrlQAndNothingIsLost) {
  const std::string keys = "Ivan\rx";
  Session reference;
  reference.send(keys);
  await_text(reference, texts::kContinue);
  settle(reference);

  const std::string nonblocking =
      "perl -MFcntl -e 'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK) or die' && exec \"$0\"";
  Session s(Child{.argv = {"/bin/sh", "-c", nonblocking, SERVISY_BINARY}, .faketime = texts::kFrozenClock});
  s.send("Ivan\r");
  await_text(s, texts::kBottomRule);
  settle(s);
  s.send("\x13x");  // Ctrl-S, then a wrong key
  await(s, "a wait for the terminal to take output", [&] { return in_poll(s.pid()); });
  EXPECT_FALSE(s.exited());
  EXPECT_EQ(s.screen_text().find(texts::kChoiceError), std::string::npos) << "output while stopped";
  s.send("\x11");  // Ctrl-Q
  await_text(s, texts::kContinue);
  settle(s);
  EXPECT_EQ(s.screen_text(), reference.screen_text());
  s.send(" 5");
  expect_exit_code(s.wait_exit(), 0);
}

// `(servisy </dev/tty &)` from an interactive shell: a process group with
// no parent in the session, which may never read its terminal.
TEST(OrphanedBackground, EndsAtOnceWithStatusZero) {
  char dir_template[] = "/tmp/servisy-orphan.XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  struct RemovedAtTheEnd {
    std::string dir;
    ~RemovedAtTheEnd() { std::filesystem::remove_all(dir); }
  } removed{dir};
  Terminal shell(Child{.argv = {"bash", "--norc", "--noprofile", "-i"},
                     .env = {{"PS1", "PS> "}, {"HISTFILE", ""}},
                     .unset_env = {"LD_PRELOAD", "ENV", "BASH_ENV", "PROMPT_COMMAND"}});
  await_text(shell, "PS>");
  shell.send(std::string("(sh -c '\"$0\" </dev/tty; echo $? >\"$1\"/status' ") + SERVISY_BINARY + " " + dir + " &)\r");
  const std::string status_file = dir + "/status";
  await(shell, "the orphan's status", [&] {
    std::ifstream f(status_file);
    std::string line;
    return static_cast<bool>(std::getline(f, line));
  });
  std::ifstream f(status_file);
  std::string status;
  std::getline(f, status);
  EXPECT_EQ(status, "0");
}

// A signal that another part of the process handles (with SA_SIGINFO, as
// libFuzzer's timer) stays its own when the console starts.
TEST(Terminate, ASignalSomebodyElseHandlesStaysTheirs) {
  Session s(Child{.argv = {TERMINATE_PROGRAM, "own_handler"}});
  expect_exit_code(s.wait_exit(), 7);
}

// An exception nobody catches: std::terminate gives the terminal back,
// says in a line of its own what it was (the program's text stopped in the
// middle of one), and the program dies of SIGABRT.
TEST(Terminate, GivesTheTerminalBackAndSaysWhy) {
  for (const auto& [mode, said] : {std::pair<std::string, std::string>{"", "an error nobody caught"},
                                   std::pair<std::string, std::string>{"bad_alloc", "out of memory"}}) {
    SCOPED_TRACE(said);
    Session s(Child{.argv = {TERMINATE_PROGRAM, mode}});
    auto status = s.wait_exit();
    ASSERT_NO_FATAL_FAILURE(expect_signal(status, SIGABRT));
    EXPECT_NE(s.raw().find("\x1b[?25l"), std::string::npos) << "the cursor was never hidden";
    expect_same_modes(s.modes_before(), s.slave_modes());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_TRUE(s.raw().ends_with(texts::kRelease + "\r\nservisy: " + said + "\r\n")) << visible(s.raw());
  }
}

}  // namespace
