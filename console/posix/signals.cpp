// The POSIX terminal's signal handlers. Each does only what is
// async-signal-safe: the modes and the bytes of the one restore path, the
// signal's own action, and a flag for the screen.
#include "console/posix/signals.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "console/platform.h"
#include "console/posix/kernel_signals.h"
#include "console/posix/terminal.h"

namespace servisy {
namespace {

// Made before the handlers are installed, and only read afterwards.
sigset_t held_signals;

// Set by the handlers, taken by the screen: the terminal taken again after
// a stop, and a new size.
std::atomic<bool> taken_again{false}, resized{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set in the signal handlers");

void on_resize(int) { resized = true; }

// While a write call runs (WriteHeld), the signals that come wait here,
// one flag each, to be raised again as it ends.
std::atomic<bool> writing{false}, any_deferred{false};
std::atomic<bool> deferred[NSIG];

// In a handler: true when the signal must wait for the write to end.
bool deferred_for_write(int sig) {
  if (!writing || sig <= 0 || sig >= NSIG) return false;
  deferred[sig] = true;
  any_deferred = true;
  return true;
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
  if (deferred_for_write(sig)) return;
  terminal_restore();
  raise_default(sig);
  _exit(128 + sig);
}

// A crash is never put off: its handler returns to the faulting code only
// to fault again.
void on_crash(int sig) {
  terminal_restore();
  raise_default(sig);
  _exit(128 + sig);
}

// Ctrl-Z's SIGTSTP, and SIGTTIN and SIGTTOU: a stop. In the foreground
// the terminal is given back first; in the background (a read or a mode
// change made there) it is not ours to touch.
void on_stop(int sig) {
  if (deferred_for_write(sig)) return;
  int saved = errno;
  bool ours = terminal_is_ours_in_front();
  if (ours) give_terminal_back();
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
  if (ours && terminal_is_ours_in_front()) take_terminal_again();
  errno = saved;
}

// Continued in the background (bg), the terminal is taken when the job
// comes to the front (fg continues it again).
void on_continue(int sig) {
  if (deferred_for_write(sig)) return;
  int saved = errno;
  if (terminal_is_ours_in_front()) take_terminal_again();
  errno = saved;
}

// A crash on an overflowed stack still has a stack to give the terminal
// back on: mapped apart, as the program's data would put it among small
// variables, each session keeping one more of their pages written.
constexpr std::size_t crash_stack_bytes = 64 * 1024;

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
  return was == SIG_DFL || was == on_fatal || was == on_crash || was == on_stop || was == on_continue ||
         was == on_resize;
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

}  // namespace

SignalsHeld::SignalsHeld() { mask_signals(SIG_BLOCK, held_signals, &was_); }
SignalsHeld::~SignalsHeld() { mask_signals(SIG_SETMASK, was_, nullptr); }

WriteHeld::WriteHeld() { writing = true; }
WriteHeld::~WriteHeld() {
  writing = false;
  if (!any_deferred.exchange(false)) return;
  int saved = errno;  // the write's own, which its caller reads next
  for (int sig = 1; sig < NSIG; ++sig)
    if (deferred[sig].exchange(false)) raise_signal(sig);
  errno = saved;
}

void choose_held_signals() {
  // Not SIGTTIN and SIGTTOU: held, they would let a read or a mode change
  // through in the background.
  sigemptyset(&held_signals);
  for_each_handled([](int sig) {
    if (sig != SIGTTIN && sig != SIGTTOU) add_any_signal(held_signals, sig);
  });
}

void install_signal_handlers(bool handled) {
  std::signal(SIGPIPE, SIG_IGN);  // a closed output shows as a failed write
  if (handled) for_each_handled([](int sig) {
    if (!left_to_us(sig)) return;
    // The stop and the continue cut a wait for keys short (no SA_RESTART),
    // so that the screen is shown again at once.
    if (is_stop(sig) || sig == SIGCONT) install_handler(sig, is_stop(sig) ? on_stop : on_continue, 0);
    else install_handler(sig, on_fatal);
  });
  if (handled && left_to_us(SIGWINCH)) install_handler(SIGWINCH, on_resize);
  void* crash_stack =
      mmap(nullptr, crash_stack_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (crash_stack != MAP_FAILED) {
    stack_t alternate{};
    alternate.ss_sp = crash_stack;
    alternate.ss_size = crash_stack_bytes;
    sigaltstack(&alternate, nullptr);
  }
  // A crash gives the terminal back whoever else would report it.
  for (int sig : crash_signals) install_handler(sig, on_crash, SA_ONSTACK);
}

bool take_taken_again() { return taken_again.exchange(false); }
bool take_resized() { return resized.exchange(false); }
bool taken_again_pending() { return taken_again; }
void note_taken_again() { taken_again = true; }

}  // namespace servisy
