#include "console/posix/kernel_signals.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

namespace servisy {
namespace {

// The kernel's own record of an action, on the architectures whose layout
// is the generic one (the restorer where the kernel takes one).
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || \
    defined(__powerpc__) || defined(__s390__)
#define SERVISY_KERNEL_RESTORER 1
#elif defined(__riscv) || defined(__loongarch__)
#define SERVISY_KERNEL_RESTORER 0
#endif

// The kernel's signal set: its _NSIG bits, the first bytes of the
// library's sigset_t.
constexpr std::size_t kernel_set_bytes = _NSIG / 8;
static_assert(kernel_set_bytes <= sizeof(sigset_t));

#ifdef SERVISY_KERNEL_RESTORER
struct KernelAction {
  void (*handler)(int);
  unsigned long flags;
#if SERVISY_KERNEL_RESTORER
  void (*restorer)();
#endif
  unsigned char mask[kernel_set_bytes];
};

// What the C library puts in every action it sets (on x86 the way back
// from a handler, which the kernel needs): learnt from one it set, the
// first time an action is set, which is never in a handler.
KernelAction library_action() {
  static const KernelAction made = [] {
    struct sigaction was{};
    sigaction(SIGWINCH, nullptr, &was);
    sigaction(SIGWINCH, &was, nullptr);  // the same action, set by the library
    KernelAction k{};
    syscall(SYS_rt_sigaction, SIGWINCH, nullptr, &k, kernel_set_bytes);
    constexpr unsigned long callers_flags =
        SA_NOCLDSTOP | SA_NOCLDWAIT | SA_SIGINFO | SA_ONSTACK | SA_RESTART | SA_NODEFER | SA_RESETHAND;
    k.flags &= ~callers_flags;
    return k;
  }();
  return made;
}
#endif

}  // namespace

int first_reserved_signal() {
#ifdef SERVISY_KERNEL_RESTORER
  return 32;
#else
  return SIGRTMIN;
#endif
}

void add_any_signal(sigset_t& set, int sig) {
  constexpr int bits = 8 * sizeof(unsigned long);
  unsigned long words[sizeof(sigset_t) / sizeof(unsigned long)];
  std::memcpy(words, &set, sizeof words);
  words[(sig - 1) / bits] |= 1UL << ((sig - 1) % bits);
  std::memcpy(&set, words, sizeof words);
}

void mask_signals(int how, const sigset_t& set, sigset_t* was) {
  syscall(SYS_rt_sigprocmask, how, &set, was, kernel_set_bytes);
}

void handle_signal(int sig, void (*handler)(int), int flags, const sigset_t& blocked) {
#ifdef SERVISY_KERNEL_RESTORER
  KernelAction k = library_action();
  k.handler = handler;
  k.flags |= static_cast<unsigned long>(flags);
  std::memcpy(k.mask, &blocked, sizeof k.mask);
  syscall(SYS_rt_sigaction, sig, &k, nullptr, kernel_set_bytes);
#else
  struct sigaction sa{};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sa.sa_mask = blocked;
  sigaction(sig, &sa, nullptr);
#endif
}

void (*handler_of(int sig))(int) {
#ifdef SERVISY_KERNEL_RESTORER
  KernelAction k{};
  if (syscall(SYS_rt_sigaction, sig, nullptr, &k, kernel_set_bytes) != 0) return SIG_ERR;
  return k.flags & SA_SIGINFO ? SIG_ERR : k.handler;
#else
  struct sigaction was{};
  if (sigaction(sig, nullptr, &was) != 0) return SIG_ERR;
  return was.sa_flags & SA_SIGINFO ? SIG_ERR : was.sa_handler;
#endif
}

// kill, not raise: the library's raise refuses its own signals.
void raise_signal(int sig) { kill(getpid(), sig); }

}  // namespace servisy
