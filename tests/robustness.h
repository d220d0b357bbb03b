// What the tests of the ways out, job control, idle CPU, the end of input
// and bad input share: the program's texts as written to a pipe, its CPU
// time and processes, and the places a person may leave from.
#pragma once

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

namespace robustness {

using harness::Child;
using harness::PipedRun;
using harness::proc_cpu_ms;
using harness::proc_state;
using harness::Terminal;
using Clock = std::chrono::steady_clock;

// texts::kFrozenClock keeps delays real, texts::kFastClock makes them short.
// For inputs with hundreds of pauses: a second lasts 10 microseconds.
inline const std::string kFastest = texts::clock_running("100000");

// The texts as written to a pipe, control bytes and all.
inline const std::string kMenuRule = texts::kBottomRule + "\n";
inline const std::string kLastChoice = texts::kChoices.back() + "\n";
inline const std::string kGuessPrompt = "\n\r->";
inline const std::string kGuessClosing = "\n\r" + texts::kGuessClosing;
inline const std::string kCardsQuestion = "\n\a" + texts::kQuestion;
inline const std::string kCardsClosing = "\n" + texts::kLeave;
inline const std::string kTimerClosing = "\n" + texts::kReveal + "\n" + texts::kLeave;
inline const std::string kPricePrompt = "\n" + texts::kPriceAsk + "\n->";
inline const std::string kAmountPrompt = "\n" + texts::kAmountAsk + "\n->";
inline const std::string kCalcClosing = "\n" + texts::kCalcLeave;
// A tick of the countdown as it goes to the terminal.
inline std::string tick_bytes(int second) { return "\r\n" + texts::tick(second) + "\r\n"; }
inline const std::string kFirstTick = tick_bytes(0);

// CPU time and processes.

inline double cpu_ms(const rusage& usage) {
  auto ms = [](const timeval& tv) { return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The servisy started inside the terminal session `session` (other tests
// run their own servisy at the same time, in other sessions).
inline std::optional<pid_t> servisy_in_session(pid_t session) { return harness::find_in_session(session, "servisy"); }

// CPU time of every child this process has reaped so far.
inline double reaped_children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return cpu_ms(usage);
}

inline std::string regex_literal(const std::string& text) {
  static const std::string special = "\\^$.|?*+()[]{}/";
  std::string out;
  for (char c : text) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

inline Child servisy_at(const std::string& clock) { return Child{.faketime = clock}; }

// Where a person may be when they leave, reached in the terminal.
enum class Where { name_line, menu, guessing, timer };

inline void PrintTo(Where where, std::ostream* out) {
  static const char* const names[] = {"name line", "menu", "guessing", "timer"};
  *out << names[static_cast<int>(where)];
}

inline void go_to(Terminal& s, Where where) {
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

}  // namespace robustness
