// What the harness runs and the environment it runs it in; shared by the
// pseudo-terminal runner and the piped runner.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

// How long a wait for a state of the program gives it before the state
// counts as never coming. Generous: a wait that passes ends as soon as the
// state holds, and a loaded machine may be slow to get there.
inline constexpr int kPatienceMs = 30000;

// The child inherits the test's environment with these changes, in order:
// LINES and COLUMNS are dropped (the size must come from the terminal);
// TERM=xterm-256color, TZ=UTC and
// ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 are set; with faketime,
// LD_PRELOAD=<libfaketime>, FAKETIME=<value>, NO_FAKE_STAT=1 and, unless the
// value has a speed-up (" x"), FAKETIME_DONT_FAKE_MONOTONIC=1; then `env` is applied, then
// `unset_env` is removed. Every member has an initializer so that designated
// initializers may leave any of them out.
struct Child {
  // Program and arguments; empty runs the built servisy. A name without a
  // slash is looked up in PATH.
  std::vector<std::string> argv{};
  std::vector<std::pair<std::string, std::string>> env{};
  std::vector<std::string> unset_env{};
  std::optional<std::string> faketime{};
};

// Runs `script` with /bin/sh -c.
Child shell(std::string script);

namespace detail {

// Everything execve needs, built before fork so that the child only makes
// system calls between fork and exec.
class ExecImage {
 public:
  // Throws std::runtime_error when the program cannot be run.
  explicit ExecImage(const Child& child);
  ExecImage(const ExecImage&) = delete;
  ExecImage& operator=(const ExecImage&) = delete;

  // In the forked child, once its standard streams are in place: gives the
  // signals back their defaults, closes every other descriptor and execs.
  [[noreturn]] void exec_in_child() const;

 private:
  bool faketime_ = false;
  std::string path_;
  std::vector<std::string> args_;
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// Owns one file descriptor.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

void set_nonblocking(int fd);

// Whole milliseconds left, rounded up so that a wait never ends early.
int ms_until(std::chrono::steady_clock::time_point deadline);

}  // namespace detail
}  // namespace harness
