// Runs the program under test through pipes or in a pseudo-terminal and
// records what the benchmark needs: wall time, peak memory, CPU time, and
// every byte the terminal receives with the moment it arrived.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to);

// argv and the environment, built before fork so that the child only makes
// system calls between fork and exec. The child gets the driver's
// environment without LINES, COLUMNS and NO_COLOR (the size comes from the
// terminal, colours are on), with TERM=xterm-256color and TZ=UTC.
class ExecImage {
 public:
  explicit ExecImage(const std::string& program);
  ExecImage(const ExecImage&) = delete;
  ExecImage& operator=(const ExecImage&) = delete;
  [[noreturn]] void exec_in_child() const;

 private:
  std::string path_;
  std::vector<std::string> env_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

struct PipedRun {
  std::string output;
  int status = 0;        // raw wait status
  double wall_ms = 0;    // from before fork to wait4's return
  long maxrss_kb = 0;    // rusage ru_maxrss
  double cpu_ms = 0;     // user + system
};

// Starts the program with `input` waiting in its standard input (already
// closed behind it) and its standard output a pipe read to the end. Throws
// std::runtime_error when the program does not end within a few seconds.
PipedRun run_piped(const ExecImage& image, const std::string& input);

// The program on the slave side of a new 80x25 pseudo-terminal, as the
// session leader with it as controlling terminal.
class PtyChild {
 public:
  explicit PtyChild(const std::string& program);
  ~PtyChild();  // kills and reaps the child if it still runs
  PtyChild(const PtyChild&) = delete;
  PtyChild& operator=(const PtyChild&) = delete;

  // Types keys; returns the moment just before they were written.
  Clock::time_point send(std::string_view keys);
  // Reads until `text` appears at or after offset `from`; its offset, or
  // nullopt after timeout_ms or once the child has hung up.
  std::optional<std::size_t> wait_for(std::string_view text, std::size_t from, int timeout_ms);
  // Reads whatever comes for this long.
  void pump(int ms);

  // Every byte received so far, and the moment the read that brought the
  // byte at `offset` returned from poll.
  const std::string& raw() const { return raw_; }
  std::size_t size() const { return raw_.size(); }
  Clock::time_point time_at(std::size_t offset) const;

  // CPU time the child has used so far (user + system, nanosecond clock).
  double cpu_ms() const;
  std::optional<int> wait_exit(int timeout_ms);
  pid_t pid() const { return pid_; }

 private:
  bool read_some(int timeout_ms);

  int master_ = -1;
  pid_t pid_ = -1;
  clockid_t cpu_clock_{};
  bool hung_up_ = false;
  std::optional<int> status_;
  std::string raw_;
  std::vector<std::pair<std::size_t, Clock::time_point>> chunks_;  // offset, arrival
};

}  // namespace bench
