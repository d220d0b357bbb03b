// The program built for 32-bit x86 and for a big-endian machine (make
// cross), run under qemu-user: every piped session gives this machine's
// bytes and status exactly, on the same clock.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <tuple>

#include "expect.h"
#include "piped_sessions.h"
#include "run_piped.h"

namespace {

struct Target {
  const char* name;
  const char* qemu;
  const char* program;
};

void PrintTo(const Target& t, std::ostream* out) { *out << t.name; }

const Target targets[] = {
    {"i686", QEMU_I386, I686_EXE},
    {"s390x", QEMU_S390X, S390X_EXE},
};

class CrossPiped : public ::testing::TestWithParam<std::tuple<Target, PipedCase>> {};

TEST_P(CrossPiped, GivesThisMachinesBytes) {
  const auto& [target, c] = GetParam();
  harness::PipedRun here = harness::run_piped(c.input, {.child = {.env = c.env, .faketime = c.clock}});
  harness::PipedRun there = harness::run_piped(
      c.input, {.child = {.argv = {target.qemu, target.program}, .env = c.env, .faketime = c.clock}});
  ASSERT_FALSE(there.timed_out);
  ASSERT_TRUE(WIFEXITED(there.status));
  EXPECT_EQ(WEXITSTATUS(there.status), WEXITSTATUS(here.status));
  EXPECT_EQ(visible(there.output, std::string::npos), visible(here.output, std::string::npos));
}

INSTANTIATE_TEST_SUITE_P(Sessions, CrossPiped,
                         ::testing::Combine(::testing::ValuesIn(targets), ::testing::ValuesIn(piped_sessions())),
                         [](const auto& row) {
                           return std::string(std::get<0>(row.param).name) + "_" + std::get<1>(row.param).name;
                         });

}  // namespace
