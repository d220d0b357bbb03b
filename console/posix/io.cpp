// The POSIX terminal's one write loop and one read loop, and the first way
// either really failed.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "console/platform.h"
#include "console/posix/signals.h"
#include "console/posix/terminal.h"

namespace servisy {
namespace {

bool screen_tty = false;

// The first way the input or the output really failed, for the message
// and the status at the end: what could not be done ("write the output")
// and its errno; none yet while failed_call is null.
const char* failed_call = nullptr;
int failed_errno = 0;

void note_failure(const char* call, int error) {
  if (failed_call) return;
  failed_call = call;
  failed_errno = error;
}

long long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// Waits until fd is ready for `events` (or has hung up or failed: the read
// or write then says how); false when timeout_ms (-1: no limit) ran out
// first, or when the wait itself failed (errno says why, 0 for a time-out).
// An interrupted wait goes on for the time left.
bool wait_ready(int fd, short events, int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  for (;;) {
    pollfd p{fd, events, 0};
    int left = timeout_ms < 0 ? -1 : static_cast<int>(std::max(0LL, end - now_ms()));
    int r = poll(&p, 1, left);
    if (r > 0) return true;
    if (r == 0) {
      errno = 0;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

// The one write loop, safe in a signal handler. A terminal that takes no
// output for now (Ctrl-S, a reader that has stopped, O_NONBLOCK set by some
// other program) is waited for with the handled signals free, so that they
// can still end the program; each write call itself runs with them held.
// `wait_ms` bounds each wait (-1: none; the handlers' own writes do not
// wait at all: a terminal that takes nothing cannot be given its bytes).
// False when the output has really failed (EIO, EPIPE, ENOSPC) or the
// wait ran out.
bool write_fully(std::string_view bytes, int wait_ms, bool hold) {
  while (!bytes.empty()) {
    if (!wait_ready(STDOUT_FILENO, POLLOUT, wait_ms)) {
      if (errno == 0) return false;  // it takes nothing now
      // The wait itself failed: the program's own output has failed; the
      // release bytes are tried all the same.
      if (hold) {
        note_failure("write the output", errno);
        return false;
      }
    }
    ssize_t n;
    if (hold) {
      WriteHeld held;
      n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    } else {
      n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    }
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
      // A reader that went away (EPIPE) and a terminal that hung up (EIO)
      // are ends, not failures; a full disk or a bad descriptor is one.
      bool ended = n < 0 && (errno == EPIPE || (screen_tty && errno == EIO));
      if (hold && n < 0 && !ended) note_failure("write the output", errno);
      return false;
    }
  }
  return true;
}

}  // namespace

bool output_is_terminal() {
  termios mode;
  while (tcgetattr(STDOUT_FILENO, &mode) != 0)
    if (errno != EINTR) return false;
  return true;
}

int terminal_columns() {
  winsize size{};
  while (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
    if (errno != EINTR) return 0;
  return size.ws_col;
}

void io_start(bool is_tty) {
  screen_tty = is_tty;
  failed_call = nullptr;
  failed_errno = 0;
}

bool terminal_write(std::string_view bytes) { return write_fully(bytes, -1, true); }

bool write_unheld(std::string_view bytes, int wait_ms) { return write_fully(bytes, wait_ms, false); }

bool output_has_room() { return wait_ready(STDOUT_FILENO, POLLOUT, 0); }

std::string terminal_failure() {
  if (!failed_call) return "";
  return std::string("cannot ") + failed_call + ": " + std::strerror(failed_errno);
}

long read_keyboard(char* into, std::size_t room, int timeout_ms) {
  long long end = now_ms() + timeout_ms;
  auto left = [&] { return timeout_ms < 0 ? -1 : static_cast<int>(std::max(0LL, end - now_ms())); };
  for (;;) {
    if (timeout_ms >= 0 && !wait_ready(STDIN_FILENO, POLLIN, left())) {
      if (errno == 0) return 0;
      note_failure("read the input", errno);
      return -1;
    }
    ssize_t n = ::read(STDIN_FILENO, into, room);
    if (n > 0) return n;
    if (n < 0 && errno == EINTR) {
      if (timeout_ms < 0 && taken_again_pending()) return keyboard_interrupted;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // O_NONBLOCK, set on the terminal by another program: wait as a
      // blocking read would
      if (timeout_ms < 0 && !wait_ready(STDIN_FILENO, POLLIN, -1)) {
        note_failure("read the input", errno);
        return -1;
      }
      else if (left() == 0) return 0;
      continue;
    }
    // 0 is the end of input; EIO is a terminal that hung up, or one this
    // process may never read (an orphaned background process group).
    // Either way no more keys can come, and reading again would only spin.
    // Anything else (a directory, a closed descriptor) is a failure.
    if (n < 0 && !(keyboard_is_interactive() && errno == EIO)) note_failure("read the input", errno);
    return -1;
  }
}

}  // namespace servisy
