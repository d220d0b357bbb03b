// Waiting costs nothing, and the harness sees what a busy child costs.
#include <gtest/gtest.h>

#include <string>

#include "expect.h"
#include "proc.h"
#include "run_piped.h"
#include "session.h"
#include "waiting.h"

namespace {

using harness::proc_cpu_ms;


TEST(RobustnessHarness, WaitReportsTheChildsCpuTime) {
  // The CPU bounds below mean something only if a busy child shows up.
  auto run = harness::run_piped(
      "", {.child = harness::shell("i=0; while [ $i -lt 300000 ]; do i=$((i+1)); done"), .timeout_ms = 30000});
  ASSERT_FALSE(run.timed_out);
  EXPECT_GT(cpu_ms(run.usage), 50.0);
}

class Waiting : public ::testing::TestWithParam<Where> {};

TEST_P(Waiting, UsesNoCpu) {
  Session s;
  reach(s, GetParam());
  if (HasFatalFailure()) return;
  double before = proc_cpu_ms(s.pid());
  if (GetParam() == Where::countdown) {
    // Three ticks on from the first: it counts, and sleeps between.
    await_tick(s, 3);
  } else {
    s.pump(3000);
    ASSERT_TRUE(harness::at_menu(s)) << s.screen_text();
  }
  double used = proc_cpu_ms(s.pid()) - before;
  EXPECT_LT(used, 20.0);
}

INSTANTIATE_TEST_SUITE_P(Robustness, Waiting, ::testing::Values(Where::menu, Where::countdown),
                         [](const ::testing::TestParamInfo<Where>& row) {
                           return std::string(row.param == Where::menu ? "AtMenu" : "InTimer");
                         });

}  // namespace
