// The POSIX terminal: its modes, the signals that must give it back, the
// bytes of standard input, and the one write loop for standard output. The
// only file that knows termios, signals and poll.
#include "console/posix/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "console/key_forms.h"
#include "console/platform.h"
#include "console/posix/kernel_signals.h"
#include "console/posix/terminfo.h"
#include "console/posix/terminfo_keys.h"

namespace servisy {
namespace {

// Set before the handlers are installed, and only read by them afterwards:
// plain variables are safe there.
termios original{}, key_mode{};
bool keyboard_tty = false;
sigset_t held_signals;  // the signals whose handlers give the terminal back

volatile std::sig_atomic_t active = 0;  // the terminal is ours
// Set by the handlers, taken by the screen: the terminal taken again after
// a stop, and a new size.
std::atomic<bool> taken_again{false}, resized{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in the signal handlers");
// The screen's release and resume bytes: static strings, swapped whole.
std::atomic<const char*> release_bytes{""}, resume_bytes{""};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in the signal handlers");
bool screen_tty = false;
// The terminal's keypad transmit mode on and off (smkx and rmkx), as its
// description gives them: made at the start while no handler can run, and
// only read by the handlers; "" where nothing is to be sent.
char keypad_on[mode_string_max + 1] = "", keypad_off[mode_string_max + 1] = "";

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

// The signals whose handlers touch the terminal stay blocked while one is
// in scope, so that none runs in the middle of a write call or of a mode
// change. Never across a wait: behind Ctrl-S they must still end it.
class SignalsHeld {
 public:
  SignalsHeld() { mask_signals(SIG_BLOCK, held_signals, &was_); }
  ~SignalsHeld() { mask_signals(SIG_SETMASK, was_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t was_;
};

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
      SignalsHeld held;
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
// In a handler: the handled signals are blocked already, nothing waits.
bool write_now(std::string_view bytes) { return write_fully(bytes, 0, false); }

bool get_mode(int fd, termios& mode) {
  while (tcgetattr(fd, &mode) != 0)
    if (errno != EINTR) return false;
  return true;
}

// TCSANOW, never TCSAFLUSH: keys typed ahead must survive a mode change.
// An interrupted change is made again, so that none is skipped.
void set_mode(const termios& mode) {
  if (!keyboard_tty) return;
  while (tcsetattr(STDIN_FILENO, TCSANOW, &mode) != 0 && errno == EINTR) {
  }
}

// Ending or stopping behind Ctrl-S: the output goes on again for the
// release bytes (the terminal must not be left without its cursor); a
// reader that has stopped reading gets them if it takes them soon.
void give_back() {
  if (keyboard_tty && !wait_ready(STDOUT_FILENO, POLLOUT, 0)) {
    // TCOON alone restarts only what TCOOFF stopped, not the STOP key's stop
    tcflow(STDOUT_FILENO, TCOOFF);
    tcflow(STDOUT_FILENO, TCOON);
  }
  write_fully(keypad_off, 100, false);
  write_fully(release_bytes.load(), 100, false);
  set_mode(original);
}

void take_again() {
  set_mode(key_mode);
  write_now(keypad_on);
  write_now(resume_bytes.load());
  taken_again = true;
}

void on_resize(int) { resized = true; }

// This process's group is the terminal's foreground (or there is no
// terminal to share): its modes are this program's to change. In the
// background they are the job in front's; a change made there with SIGTTOU
// blocked, as in a handler, would go through.
bool in_foreground() {
  pid_t front = tcgetpgrp(keyboard_tty ? STDIN_FILENO : STDOUT_FILENO);
  return front < 0 || front == getpgrp();
}

// Every handler runs with all the held signals blocked, so no other one
// can cut into it.
void install_handler(int sig, void (*handler)(int), int flags = SA_RESTART) {
  handle_signal(sig, handler, flags, held_signals);
}

// The signal's own action, now: the handler runs with the signal blocked.
void raise_default(int sig) {
  sigset_t set;
  sigemptyset(&set);
  handle_signal(sig, SIG_DFL, 0, set);
  add_any_signal(set, sig);
  mask_signals(SIG_UNBLOCK, set, nullptr);
  raise_signal(sig);
}

// Die of the signal itself, so that the shell sees the real cause (and a
// crash still leaves its core). As PID 1 (a container without an init) a
// signal's default action is not taken: end with the status a shell would
// give it.
void on_fatal(int sig) {
  terminal_restore();
  raise_default(sig);
  _exit(128 + sig);
}

// Ctrl-Z's SIGTSTP, and SIGTTIN and SIGTTOU: a stop. In the foreground
// the terminal is given back first; in the background (a read or a mode
// change made there) it is not ours to touch.
void on_stop(int sig) {
  int saved = errno;
  bool ours = active && in_foreground();
  if (ours) give_back();
  raise_default(sig);
  // Continued, or never stopped: an orphaned process group (the program
  // started straight from a terminal window) or PID 1 has the stop dropped,
  // and then no SIGCONT comes to take the terminal again. The next stop
  // waits (blocked) until the handler is back, so that none finds the
  // terminal taken and nobody to give it back.
  sigset_t stop;
  sigemptyset(&stop);
  add_any_signal(stop, sig);
  mask_signals(SIG_BLOCK, stop, nullptr);
  install_handler(sig, on_stop, 0);
  if (ours && active && in_foreground()) take_again();
  errno = saved;
}

// Continued in the background (bg), the terminal is taken when the job
// comes to the front (fg continues it again).
void on_continue(int) {
  int saved = errno;
  if (active && in_foreground()) take_again();
  errno = saved;
}

// A crash on an overflowed stack still has a stack to give the terminal
// back on.
alignas(16) char crash_stack[64 * 1024];

// Every signal whose default action ends the program gives the terminal
// back first: the ones a person or a system sends, and the ones nobody
// expects here (a timer, a file size limit, a real-time signal, the C
// library's own).
constexpr int ending_signals[] = {
    SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSYS,
    SIGTRAP, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// A signal whose action is still the default one (or ours, from an earlier
// start): one that whoever started the program ignored (nohup, a shell
// without job control) stays ignored, and one that something else in the
// process handles (a fuzzer's timer) stays its own.
bool left_to_us(int sig) {
  void (*was)(int) = handler_of(sig);
  return was == SIG_DFL || was == on_fatal || was == on_stop || was == on_continue || was == on_resize;
}

constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Each signal that ends the program or stops it.
template <class Each>
void for_each_handled(Each each) {
  for (int sig : ending_signals) each(sig);
  for (int sig = first_reserved_signal(); sig <= SIGRTMAX; ++sig) each(sig);
  for (int sig : stop_signals) each(sig);
  each(SIGCONT);
}

bool is_stop(int sig) { return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU; }

// A mode string into its buffer, where a handler can send it as it is.
void keep(char (&to)[mode_string_max + 1], const std::string& from) {
  std::size_t n = std::min(from.size(), mode_string_max);  // never more: plain_mode_string says so
  from.copy(to, n);
  to[n] = '\0';
}

// What the terminal's description says of it, only where the keyboard is
// a terminal (a pipe's bytes stay the bytes they are). Curses programs
// ask for keypad transmit mode, and some terminals' keys send their
// described forms only in it (st's Delete is ESC [P without it); it is
// asked for only where the screen is that terminal.
void describe_terminal() {
  TerminalDescription description;
  if (keyboard_tty) description = read_terminal_description(std::getenv("TERM"));
  set_key_forms(std::move(description.keys));
  bool send = screen_tty && !description.keypad_on.empty();
  keep(keypad_on, send ? description.keypad_on : "");
  keep(keypad_off, send ? description.keypad_off : "");
}

}  // namespace

bool output_is_terminal() {
  termios mode;
  return get_mode(STDOUT_FILENO, mode);
}

int terminal_columns() {
  winsize size{};
  while (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
    if (errno != EINTR) return 0;
  return size.ws_col;
}

bool terminal_write(std::string_view bytes) { return write_fully(bytes, -1, true); }

void terminal_start() {
  screen_tty = output_is_terminal();
  failed_call = nullptr;
  failed_errno = 0;
  // Not SIGTTIN and SIGTTOU: held, they would let a read or a mode change
  // through in the background.
  sigemptyset(&held_signals);
  for_each_handled([](int sig) {
    if (sig != SIGTTIN && sig != SIGTTOU) add_any_signal(held_signals, sig);
  });
  keyboard_tty = get_mode(STDIN_FILENO, original);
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
  // With no terminal on either side there is nothing to give back: every
  // signal's own action does what the handlers would, but for PID 1,
  // whose default is to take none.
  const bool handled = keyboard_tty || screen_tty || getpid() == 1;
  {
    SignalsHeld held;
    describe_terminal();
    active = 1;
    if (handled) for_each_handled([](int sig) {
      if (!left_to_us(sig)) return;
      // The stop and the continue cut a wait for keys short (no SA_RESTART),
      // so that the screen is shown again at once.
      if (is_stop(sig) || sig == SIGCONT) install_handler(sig, is_stop(sig) ? on_stop : on_continue, 0);
      else install_handler(sig, on_fatal);
    });
    if (handled && left_to_us(SIGWINCH)) install_handler(SIGWINCH, on_resize);
    stack_t alternate{};
    alternate.ss_sp = crash_stack;
    alternate.ss_size = sizeof crash_stack;
    sigaltstack(&alternate, nullptr);
    // A crash gives the terminal back whoever else would report it.
    for (int sig : crash_signals) install_handler(sig, on_fatal, SA_ONSTACK);
    set_mode(key_mode);
  }
  // With the handlers free: behind Ctrl-S this waits, and Ctrl-C still ends it.
  terminal_write(keypad_on);
}

void set_terminal_restore_bytes(const char* release, const char* resume) {
  release_bytes = release;
  resume_bytes = resume;
}

void terminal_restore() {
  SignalsHeld held;
  if (!active) return;
  active = 0;
  give_back();
}

bool keyboard_is_interactive() { return keyboard_tty; }

bool terminal_taken_again() { return taken_again.exchange(false); }

bool terminal_resized() { return resized.exchange(false); }

std::string terminal_failure() {
  if (!failed_call) return "";
  return std::string("cannot ") + failed_call + ": " + std::strerror(failed_errno);
}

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
      if (timeout_ms < 0 && taken_again) return keyboard_interrupted;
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
    if (n < 0 && !(keyboard_tty && errno == EIO)) note_failure("read the input", errno);
    return -1;
  }
}

}  // namespace servisy
