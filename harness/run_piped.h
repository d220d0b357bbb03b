// Runs a program with standard input and output as plain pipes and no
// terminal at all, as in `printf ... | servisy | cat`.
#pragma once

#include <sys/resource.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "child.h"

namespace harness {

struct PipedOptions {
  Child child{};
  // The child's process group is killed when it has not finished by then.
  int timeout_ms = kPatienceMs;
  // Stops reading and closes the output pipe once this many bytes have come,
  // to see how the program takes a reader that went away.
  std::optional<std::size_t> close_output_after_bytes{};
  // The whole input waits in the pipe, closed behind it, before the child
  // starts, as in `printf ... | servisy`; it must fit in a pipe (64 kB).
  bool input_before_start = false;
};

struct PipedRun {
  std::string output;  // standard output; standard error stays the test's
  int status = 0;      // raw waitpid status
  bool timed_out = false;
  // The child's own resource use (CPU time and such) from wait4; zero if it
  // could not be had.
  rusage usage{};
  // From just before fork to the child's reaping.
  std::chrono::steady_clock::duration wall{};
};

// Writes `input` to the child's standard input while reading its output,
// then closes the input (end of input). The child runs in a new session, so
// it has no controlling terminal either. The test process ignores SIGPIPE
// from here on; the child gets the default.
PipedRun run_piped(const std::string& input, const PipedOptions& options = {});

}  // namespace harness
