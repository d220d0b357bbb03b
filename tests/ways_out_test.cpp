// Every way out of the program, in the terminal: the terminal comes back
// as it was found.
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
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"
#include "robustness.h"

namespace {

using namespace robustness;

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
  Terminal s(child);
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

}  // namespace
