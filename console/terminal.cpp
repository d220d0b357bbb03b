#include "console/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>

#include "console/screen.h"

namespace servisy {
namespace {

termios original{}, key_mode{};
bool keyboard_tty = false;
volatile std::sig_atomic_t active = 0;  // the terminal is ours

char input[512];  // bytes read and not yet taken
std::size_t input_len = 0;
bool ended = false;

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// TCSANOW, never TCSAFLUSH: keys typed ahead must survive a mode change.
void set_mode(const termios& mode) {
  if (keyboard_tty) tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

void give_back() {
  write_all(screen_release_bytes());
  set_mode(original);
}

void take_again() {
  set_mode(key_mode);
  write_all(screen_resume_bytes());
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// The signal's own action, now: the handler runs with the signal blocked.
void raise_default(int sig) {
  std::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void on_fatal(int sig) {
  terminal_restore();
  raise_default(sig);  // die of the signal itself, so the shell sees the real cause
}

void on_stop(int) {
  int saved = errno;
  if (active) give_back();
  raise_default(SIGTSTP);
  // Continued, or never stopped: an orphaned process group (the program
  // started straight from a terminal window) has the stop dropped, and then
  // no SIGCONT comes to take the terminal again.
  if (active) take_again();
  handle(SIGTSTP, on_stop);
  errno = saved;
}

void on_continue(int) {
  int saved = errno;
  if (active) take_again();
  errno = saved;
}

[[noreturn]] void on_terminate() {
  terminal_restore();
  std::abort();
}

bool wait_readable(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    int r = poll(&p, 1, timeout_ms);
    if (r >= 0) return r > 0;
    if (errno != EINTR) return true;  // let the read report it
  }
}

}  // namespace

void terminal_start() {
  keyboard_tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &original) == 0;
  if (keyboard_tty) {
    // Keys one at a time without echo; Enter arrives as 13, as on the PC.
    // ISIG and OPOST stay, so Ctrl-C and Ctrl-Z work and "\n" still
    // returns to column 1.
    key_mode = original;
    key_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    key_mode.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
  }
  std::signal(SIGPIPE, SIG_IGN);  // a closed output shows as a failed write
  active = 1;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
    struct sigaction was{};
    sigaction(sig, nullptr, &was);
    // nohup, or a shell without job control, asked for these to be ignored
    if (was.sa_handler != SIG_IGN) handle(sig, sig == SIGTSTP ? on_stop : on_fatal);
  }
  handle(SIGCONT, on_continue);
  std::set_terminate(on_terminate);
  input_len = 0;
  ended = false;
  set_mode(key_mode);
}

void terminal_restore() {
  if (!active) return;
  active = 0;
  give_back();
}

bool keyboard_is_terminal() { return keyboard_tty; }

EditKeys terminal_edit_keys() {
  EditKeys keys;
  if (!keyboard_tty) return keys;
  auto key = [](cc_t c) { return c == _POSIX_VDISABLE ? -1 : static_cast<int>(c); };
  keys.erase = key(original.c_cc[VERASE]);
  keys.word_erase = key(original.c_cc[VWERASE]);
  keys.kill = key(original.c_cc[VKILL]);
  keys.end_of_file = key(original.c_cc[VEOF]);
  return keys;
}

std::string_view input_bytes() { return {input, input_len}; }

void take_input(std::size_t n) {
  if (n >= input_len) {
    input_len = 0;
    return;
  }
  std::copy(input + n, input + input_len, input);
  input_len -= n;
}

Fill read_input(int timeout_ms) {
  if (ended) return Fill::ended;
  if (input_len == sizeof input) return Fill::got;
  flush_output();  // whoever reads must see the prompt first
  for (;;) {
    if (timeout_ms >= 0 && !wait_readable(timeout_ms)) return Fill::timed_out;
    ssize_t n = ::read(STDIN_FILENO, input + input_len, sizeof input - input_len);
    if (n > 0) {
      input_len += static_cast<std::size_t>(n);
      return Fill::got;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (timeout_ms == 0) return Fill::timed_out;
      wait_readable(-1);
      continue;
    }
    // 0 is the end of input; EIO is a terminal that hung up. Either way no
    // more keys can come, and reading again would only spin.
    ended = true;
    return Fill::ended;
  }
}

bool input_ended() { return ended; }
void end_input() { ended = true; }

}  // namespace servisy
