// Every way out of the program, in the terminal: the terminal comes back
// as it was found.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expect.h"
#include "proc.h"
#include "session.h"

namespace {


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
  // PID 1 of a namespace of its own (a container started without an init),
  // where a signal's default action is not taken: it ends with 128 + sig.
  bool as_pid1 = false;
};

// Names the rows in test listings instead of their bytes.
void PrintTo(const WayOut& row, std::ostream* out) { *out << row.name; }

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, GiveTheTerminalBack) {
  const WayOut& c = GetParam();
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would leave a core file behind
  Child child = on_clock();
  if (c.under_script) child.argv = {"/bin/sh", "-c", std::string("trap '' HUP; ") + SERVISY_BINARY + "; exit $?"};
  if (c.as_pid1) {
    if (std::system("unshare --pid --fork --kill-child true 2>/dev/null") != 0)
      GTEST_SKIP() << "no PID namespace to be had here (unshare needs root or user namespaces)";
    child.argv = {"unshare", "--pid", "--fork", "--kill-child", SERVISY_BINARY};
  }
  Session s(child);
  reach(s, c.where);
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

  if (c.how == WayOut::key) {
    s.send(c.keys);
  } else if (c.as_pid1) {
    const std::optional<pid_t> pid = servisy_in_session(s.pid());
    ASSERT_TRUE(pid.has_value());
    kill(*pid, c.sig);
  } else {
    s.kill(c.sig);
  }
  auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << "did not end; screen:\n" << s.screen_text();
  if (c.sig == 0) {
    expect_exit_code(status, 0);
  } else if (c.as_pid1) {
    expect_exit_code(status, 128 + c.sig);
  } else {
    ASSERT_NO_FATAL_FAILURE(expect_signal(status, c.sig));
  }
  // In the name line the terminal itself echoes Ctrl-C as "^C", which may
  // come after the program's last bytes.
  expect_terminal_given_back(s, c.where == Where::name_prompt);
}

// PID 1 with pipes on both sides (a container started without -t): no
// terminal to give back, and still SIGTERM ends it, where PID 1's default
// would ignore it.
TEST(WaysOutAsPid1, PipedBothWaysSigtermStillEndsIt) {
  if (std::system("unshare --pid --fork --kill-child true 2>/dev/null") != 0)
    GTEST_SKIP() << "no PID namespace to be had here (unshare needs root or user namespaces)";
  // the name, then an input that stays open, so that it waits at the menu
  Session s(harness::shell(std::string("(echo Ivan; exec sleep 1000) | { unshare --pid --fork --kill-child ") +
                            SERVISY_BINARY + " >/dev/null; echo status=$?; }"));
  std::optional<pid_t> pid;
  await(s, "servisy waiting at the menu", [&] {
    pid = servisy_in_session(s.pid());
    return pid && harness::blocked_reading_stdin(*pid);
  });
  kill(*pid, SIGTERM);
  await_text(s, "status=" + std::to_string(128 + SIGTERM));
}

// Waiting to write: a poll with no time-out that is not the keyboard's.
bool waiting_to_write(pid_t pid) {
  auto call = harness::current_syscall(pid);
  if (!call || harness::blocked_reading_stdin(pid)) return false;
  bool poll = call->number == SYS_ppoll ? call->args[2] == 0 : false;
#ifdef SYS_poll
  poll = poll || (call->number == SYS_poll && static_cast<int>(call->args[2]) < 0);
#endif
  return poll;
}

// Behind Ctrl-S the countdown's next tick cannot go out; the signals that
// end a program must still end it, and give the terminal back whole.
TEST(WaysOutBehindCtrlS, TheEndingSignalsStillEndItAndGiveTheTerminalBack) {
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, 32}) {
    SCOPED_TRACE(strsignal(sig));
    Session s;
    reach(s, Where::countdown);
    if (HasFatalFailure()) return;
    s.send("\x13");  // Ctrl-S: the terminal takes no more output
    await(s, "a tick waiting to go out", [&] { return waiting_to_write(s.pid()); });
    s.kill(sig);
    auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running behind Ctrl-S";
    ASSERT_NO_FATAL_FAILURE(expect_signal(status, sig));
    expect_terminal_given_back(s, false);
  }
}

// The rows: every way out a person takes, every signal that ends a
// program, each at the menu and in the countdown.
std::vector<WayOut> ways_out() {
  std::vector<WayOut> rows = {
      WayOut{"Entry5", Where::menu, WayOut::key, "5", 0},
      WayOut{"CtrlCAtMenu", Where::menu, WayOut::key, "\x03", SIGINT},
      WayOut{"CtrlCInNameLine", Where::name_prompt, WayOut::key, "\x03", SIGINT},
      WayOut{"CtrlCInGuessing", Where::guessing, WayOut::key, "\x03", SIGINT},
      WayOut{"CtrlCInTimer", Where::countdown, WayOut::key, "\x03", SIGINT},
      // Ctrl-D on an empty line is the end of input.
      WayOut{"CtrlDInNameLine", Where::name_prompt, WayOut::key, "\x04", 0},
      WayOut{"SigtermAtMenu", Where::menu, WayOut::signal, "", SIGTERM},
      WayOut{"SigtermInTimer", Where::countdown, WayOut::signal, "", SIGTERM},
      WayOut{"SighupAtMenu", Where::menu, WayOut::signal, "", SIGHUP},
      WayOut{"SighupInTimer", Where::countdown, WayOut::signal, "", SIGHUP},
      WayOut{"SigquitAtMenu", Where::menu, WayOut::signal, "", SIGQUIT},
      WayOut{"SigquitInTimer", Where::countdown, WayOut::signal, "", SIGQUIT},
      // A crash: the terminal back, then death by the signal itself.
      WayOut{"SigsegvAtMenu", Where::menu, WayOut::signal, "", SIGSEGV},
      WayOut{"SigsegvInTimer", Where::countdown, WayOut::signal, "", SIGSEGV},
      WayOut{"SigbusAtMenu", Where::menu, WayOut::signal, "", SIGBUS},
      WayOut{"SigbusInTimer", Where::countdown, WayOut::signal, "", SIGBUS},
      WayOut{"SigfpeAtMenu", Where::menu, WayOut::signal, "", SIGFPE},
      WayOut{"SigfpeInTimer", Where::countdown, WayOut::signal, "", SIGFPE},
      WayOut{"SigillAtMenu", Where::menu, WayOut::signal, "", SIGILL},
      WayOut{"SigillInTimer", Where::countdown, WayOut::signal, "", SIGILL},
      WayOut{"SigabrtAtMenu", Where::menu, WayOut::signal, "", SIGABRT},
      WayOut{"SigabrtInTimer", Where::countdown, WayOut::signal, "", SIGABRT},
      WayOut{"TerminalClosedAtMenu", Where::menu, WayOut::hang_up, "", 0},
      WayOut{"TerminalClosedInTimer", Where::countdown, WayOut::hang_up, "", 0},
      WayOut{"TerminalClosedUnderScriptAtMenu", Where::menu, WayOut::hang_up, "", 0, true},
      WayOut{"TerminalClosedUnderScriptInTimer", Where::countdown, WayOut::hang_up, "", 0, true},
  };
  // Signals nobody expects here, whose default action also ends a program.
  const std::pair<const char*, int> unexpected[] = {
      {"Sigusr1", SIGUSR1}, {"Sigusr2", SIGUSR2},     {"Sigalrm", SIGALRM}, {"Sigvtalrm", SIGVTALRM},
      {"Sigprof", SIGPROF}, {"Sigxcpu", SIGXCPU},     {"Sigxfsz", SIGXFSZ}, {"Sigsys", SIGSYS},
      {"Sigtrap", SIGTRAP}, {"Sigpwr", SIGPWR},       {"Sigio", SIGIO},     {"Sigstkflt", SIGSTKFLT},
      {"Sigrtmin", SIGRTMIN}, {"Sigrtmax", SIGRTMAX},
      // the kernel's first real-time signals, which the C library keeps
      {"Signal32", 32}, {"Signal33", 33},
  };
  static std::vector<std::string> names;  // the rows keep pointers to them
  names.reserve(2 * std::size(unexpected) + 8);
  auto add = [&](std::string name, Where where, WayOut::How how, std::string keys, int sig, bool pid1) {
    names.push_back(std::move(name));
    WayOut row{names.back().c_str(), where, how, std::move(keys), sig};
    row.as_pid1 = pid1;
    rows.push_back(row);
  };
  for (const auto& [name, sig] : unexpected) {
    add(std::string(name) + "AtMenu", Where::menu, WayOut::signal, "", sig, false);
    add(std::string(name) + "InTimer", Where::countdown, WayOut::signal, "", sig, false);
  }
  add("SigtermAsPid1AtMenu", Where::menu, WayOut::signal, "", SIGTERM, true);
  add("SigtermAsPid1InTimer", Where::countdown, WayOut::signal, "", SIGTERM, true);
  add("SighupAsPid1AtMenu", Where::menu, WayOut::signal, "", SIGHUP, true);
  add("Sigusr1AsPid1InTimer", Where::countdown, WayOut::signal, "", SIGUSR1, true);
  add("CtrlCAsPid1AtMenu", Where::menu, WayOut::key, "\x03", SIGINT, true);
  add("CtrlCAsPid1InTimer", Where::countdown, WayOut::key, "\x03", SIGINT, true);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Robustness, WaysOut, ::testing::ValuesIn(ways_out()),
                         [](const ::testing::TestParamInfo<WayOut>& row) { return std::string(row.param.name); });

}  // namespace
