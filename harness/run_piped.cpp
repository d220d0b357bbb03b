#include "run_piped.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string_view>
#include <system_error>

#include "faketime.h"

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), std::string("harness: ") + what);
}

void make_pipe(detail::Fd& read_end, detail::Fd& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) fail("pipe2");
  read_end.reset(fds[0]);
  write_end.reset(fds[1]);
}

// Writes what the pipe takes now; closes it when all is written or the
// child will not read any more.
void write_some(detail::Fd& fd, std::string_view& pending) {
  ssize_t n = write(fd.get(), pending.data(), pending.size());
  if (n > 0) pending.remove_prefix(static_cast<std::size_t>(n));
  if ((n < 0 && errno != EAGAIN && errno != EINTR) || pending.empty()) fd.reset();
}

// Reads what is there, at most up to `limit` bytes of output in all; closes
// the pipe at end of file or at the limit.
void read_some(detail::Fd& fd, std::string& output, std::size_t limit) {
  char buffer[4096];
  std::size_t room = std::min(sizeof buffer, limit - output.size());
  ssize_t n = read(fd.get(), buffer, room);
  if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR) || output.size() >= limit) fd.reset();
}

}  // namespace

PipedRun run_piped(const std::string& input, const PipedOptions& options) {
  detail::ExecImage image(options.child);
  // Writing to a child that stopped reading must fail with EPIPE, not kill the test.
  signal(SIGPIPE, SIG_IGN);
  detail::Fd in_read, in_write, out_read, out_write;
  make_pipe(in_read, in_write);
  make_pipe(out_read, out_write);
  // Only our ends; nothing may throw once the child runs.
  detail::set_nonblocking(in_write.get());
  detail::set_nonblocking(out_read.get());
  std::string_view pending = input;
  if (options.input_before_start) {
    write_some(in_write, pending);
    if (!pending.empty()) throw std::logic_error("harness: the input does not fit in the pipe");
  }

  auto start = Clock::now();
  pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    if (setsid() < 0 || dup2(in_read.get(), 0) < 0 || dup2(out_write.get(), 1) < 0) _exit(126);
    image.exec_in_child();
  }
  in_read.reset();
  out_write.reset();
  // Readable once the child has ended, so that the loop wakes at once.
  detail::Fd exited(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));

  PipedRun run;
  std::size_t limit = options.close_output_after_bytes.value_or(std::string::npos);
  std::optional<int> status;
  auto deadline = Clock::now() + std::chrono::milliseconds(options.timeout_ms);
  while (!status || out_read) {
    int left = detail::ms_until(deadline);
    if (left == 0) break;
    pollfd fds[3] = {{in_write.get(), POLLOUT, 0}, {out_read.get(), POLLIN, 0},  // -1 is skipped
                     {status ? -1 : exited.get(), POLLIN, 0}};
    if (poll(fds, 3, exited ? left : std::min(left, 20)) < 0 && errno != EINTR) break;
    if (in_write && fds[0].revents) write_some(in_write, pending);
    if (out_read && fds[1].revents) read_some(out_read, run.output, limit);
    int st = 0;
    if (!status && wait4(pid, &st, WNOHANG, &run.usage) == pid) {
      status = st;
      run.wall = Clock::now() - start;
    }
  }
  if (!status || out_read) {
    // Late, or a grandchild still holds the output: end the whole group.
    run.timed_out = true;
    kill(-pid, SIGKILL);
  }
  if (!status) {
    kill(pid, SIGKILL);
    int st = 0;
    while (wait4(pid, &st, 0, &run.usage) < 0 && errno == EINTR) {
    }
    status = st;
  }
  if (run.wall == Clock::duration{}) run.wall = Clock::now() - start;
  run.status = *status;
  forget_faketime_files(pid);
  return run;
}

}  // namespace harness
