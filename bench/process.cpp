/*
 * Runs a program for measurement in two ways: once through pipes, giving its output, wall time,
 * CPU time and peak memory, or in a pseudo-terminal that the driver types into and reads from.
 * Both prepare the arguments and environment before forking, so the child only wires up its
 * descriptors and execs. In the terminal, output gathers in one growing buffer alongside the
 * arrival time of each read, so an offset found by searching can be turned into a moment. That
 * buffer grows only while a waiting, pumping or sending call is running.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace bench {
namespace {

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), std::string("bench: ") + what);
}

// Rounds up, so 0.3 ms left gives 1 and 0 means the deadline has truly passed. A passed deadline
// is clamped to 0 because poll takes a negative timeout as "wait for ever".
int ms_until(Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

double timeval_ms(const timeval& tv) { return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3; }

}  // namespace

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

ExecImage::ExecImage(const std::string& program) : path_(program) {
  if (access(path_.c_str(), X_OK) != 0) fail(("cannot run " + path_).c_str());
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::size_t eq = text.find('=');
    if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
  }
  // LINES and COLUMNS could override the terminal's own size, and NO_COLOR would change the bytes
  // being measured.
  for (const char* name : {"LINES", "COLUMNS", "NO_COLOR"}) env.erase(name);
  env["TERM"] = "xterm-256color";
  env["TZ"] = "UTC";
  for (const auto& [name, value] : env) env_.push_back(name + "=" + value);
  argv_ = {path_.data(), nullptr};
  // Pointers are taken only once env_ is complete: a later push_back could move the strings and
  // leave them dangling.
  for (auto& entry : env_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

// Returns in no case. _exit skips the exit handlers and stdio buffers copied from the driver,
// which would otherwise be flushed twice.
void ExecImage::exec_in_child() const {
  execve(path_.c_str(), argv_.data(), envp_.data());
  _exit(127);
}

PipedRun run_piped(const ExecImage& image, const std::string& input) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) fail("pipe2");
  // A few bytes: the pipe holds them all, so the input is complete and
  // closed before the program starts, as in `printf ... | servisy`.
  if (write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) fail("write");
  close(in[1]);

  PipedRun run;
  auto start = Clock::now();
  // fork, not vfork or posix_spawn: the child's peak memory starts from the
  // memory it shares at exec, and a forked copy of this small driver holds
  // only its few written pages, while a vfork child holds the driver's whole
  // resident set.
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    if (dup2(in[0], STDIN_FILENO) < 0 || dup2(out[1], STDOUT_FILENO) < 0) _exit(126);
    image.exec_in_child();
  }
  close(in[0]);
  // While the driver holds its own write end, the read loop below can't see end of file.
  close(out[1]);
  auto deadline = start + std::chrono::seconds(5);
  char buffer[4096];
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    // The deadline is fixed before the loop, so the 5 s cover the output as a whole, not each
    // read.
    int r = poll(&p, 1, ms_until(deadline));
    if (r == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      close(out[0]);
      throw std::runtime_error("bench: the piped run did not end within 5 s");
    }
    if (r < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      run.output.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  rusage usage{};
  while (wait4(pid, &run.status, 0, &usage) < 0)
    if (errno != EINTR) fail("wait4");
  // Taken after the child is reaped, so it spans fork, exec, the run and the exit.
  run.wall_ms = ms_between(start, Clock::now());
  run.maxrss_kb = usage.ru_maxrss;
  run.cpu_ms = timeval_ms(usage.ru_utime) + timeval_ms(usage.ru_stime);
  return run;
}

PtyChild::PtyChild(const std::string& program) {
  ExecImage image(program);
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  // Close-on-exec keeps these two out of the program; the copies dup2 makes on 0 to 2 don't
  // inherit the flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    // The order matters: only a session leader without a terminal can take one as its controlling
    // terminal.
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) _exit(126);
    for (int fd = 0; fd < 3; ++fd)
      if (dup2(slave, fd) < 0) _exit(126);
    image.exec_in_child();
  }
  // With this copy open, the master would never report the hang-up that read_some relies on.
  close(slave);
  int flags = fcntl(master_, F_GETFL);
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  if (clock_getcpuclockid(pid_, &cpu_clock_) != 0) fail("clock_getcpuclockid");
}

PtyChild::~PtyChild() {
  // A known status means the child was already reaped and its pid may belong to another process,
  // so it must not be signalled.
  if (!status_) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  close(master_);
}

Clock::time_point PtyChild::send(std::string_view keys) {
  // Taken before the first write, so an echo time includes the sending.
  auto at = Clock::now();
  while (!keys.empty()) {
    ssize_t n = write(master_, keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // The terminal's input is full; reading meanwhile lets a child that is blocked on its own
      // output go on and take keys.
      read_some(10);
    } else if (n < 0 && errno != EINTR) {
      fail("write to the terminal");
    }
  }
  return at;
}

bool PtyChild::read_some(int timeout_ms) {
  if (hung_up_) {
    // Sleeps out the timeout, so that pump still lasts its full time and wait_exit doesn't spin
    // after a hang-up.
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return false;
  }
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  auto now = Clock::now();
  char buffer[4096];
  ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    // Recorded before the append, so the pair holds the offset of the chunk's first byte: with 100
    // bytes held, a read of 20 is stored as 100 and covers offsets 100 to 119.
    chunks_.emplace_back(raw_.size(), now);
    raw_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  hung_up_ = true;  // EIO: every slave descriptor is closed, the child is gone
  return false;
}

std::optional<std::size_t> PtyChild::wait_for(std::string_view text, std::size_t from, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Searches again from the same offset after each read, so a text split across two reads is
    // found. Looking before checking the deadline lets a zero timeout still find what has already
    // arrived.
    std::size_t at = raw_.find(text, from);
    if (at != std::string::npos) return at;
    if (hung_up_) return std::nullopt;
    int left = ms_until(deadline);
    if (left == 0) return std::nullopt;
    read_some(left);
  }
}

void PtyChild::pump(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (int left = ms; left > 0; left = ms_until(deadline)) read_some(left);
}

Clock::time_point PtyChild::time_at(std::size_t offset) const {
  // Finds the first chunk starting after the offset, then steps back one: with chunks at 0, 100
  // and 130, offset 115 lands on 130 and yields the time of 100.
  auto it = std::upper_bound(chunks_.begin(), chunks_.end(), offset,
                             [](std::size_t o, const auto& chunk) { return o < chunk.first; });
  if (it == chunks_.begin()) throw std::out_of_range("bench: no byte at that offset yet");
  return std::prev(it)->second;
}

double PtyChild::cpu_ms() const {
  timespec t{};
  if (clock_gettime(cpu_clock_, &t) != 0) fail("clock_gettime on the child's CPU clock");
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Gives nothing on a timeout; once reaped, the status is kept and later calls return it at once.
std::optional<int> PtyChild::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!status_) {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      status_ = st;
      break;
    }
    int left = ms_until(deadline);
    if (left == 0) break;
    // Keeps draining output so a child blocked on writing can finish, in slices of at most 10 ms
    // so that an exit is noticed soon.
    read_some(std::min(left, 10));
  }
  return status_;
}

}  // namespace bench
