// Checks, failure messages and CPU time, shared by the test files.
#pragma once

#include <gtest/gtest.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "escapes.h"

// A waitpid status in words: "exit 3", "signal Terminated".
inline std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "raw status " + std::to_string(status);
}

// The child exited (a fatal failure if not), with this code.
inline void expect_exit_code(std::optional<int> status, int code) {
  ASSERT_TRUE(status.has_value()) << "the child did not exit";
  ASSERT_TRUE(WIFEXITED(*status)) << describe_status(*status);
  EXPECT_EQ(WEXITSTATUS(*status), code);
}

// The child was ended (a fatal failure if not) by this signal.
inline void expect_signal(std::optional<int> status, int sig) {
  ASSERT_TRUE(status.has_value()) << "the child did not exit";
  ASSERT_TRUE(WIFSIGNALED(*status)) << describe_status(*status);
  EXPECT_EQ(WTERMSIG(*status), sig) << describe_status(*status);
}

// The terminal modes that a program must give back as it found them.
inline void expect_same_modes(const termios& before, const termios& after) {
  EXPECT_EQ(after.c_iflag, before.c_iflag) << "iflag";
  EXPECT_EQ(after.c_oflag, before.c_oflag) << "oflag";
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "lflag";
  EXPECT_EQ(after.c_cflag, before.c_cflag) << "cflag";
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]) << "VMIN";
  EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]) << "VTIME";
}

using harness::visible;

// Milliseconds on the steady clock since `start`, for the coarse timing checks.
inline long long ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// CPU time in a wait4 or getrusage answer, user and system.
inline double cpu_ms(const rusage& usage) {
  auto ms = [](const timeval& tv) { return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU time of every child this process has reaped so far.
inline double reaped_children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return cpu_ms(usage);
}
