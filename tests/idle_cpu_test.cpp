// Waiting costs nothing, and the harness sees what a busy child costs.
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

TEST(RobustnessHarness, WaitReportsTheChildsCpuTime) {
  // The CPU bounds below mean something only if a busy child shows up.
  auto run = harness::run_piped(
      "", {.child = harness::shell("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"), .timeout_ms = 30000});
  ASSERT_FALSE(run.timed_out);
  EXPECT_GT(cpu_ms(run.usage), 50.0);
}

class Waiting : public ::testing::TestWithParam<Where> {};

TEST_P(Waiting, UsesNoCpu) {
  Terminal s(servisy_at(texts::kFrozenClock));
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

}  // namespace
