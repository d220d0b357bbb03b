// Signal calls made to the kernel itself. The C library keeps the kernel's
// first real-time signals (32 and 33 in glibc) for its threads, and will
// neither handle, block nor raise them; their default action still ends a
// process, and this program, which starts no thread, must give the
// terminal back on them too. Each call here is async-signal-safe.
#pragma once

#include <csignal>

namespace servisy {

// The signals the C library keeps: from the kernel's first real-time
// signal up to the library's SIGRTMIN; none where their actions cannot be
// set here (a kernel whose record of an action is not known to this file).
int first_reserved_signal();
inline int end_of_reserved_signals() { return SIGRTMIN; }

// Adds any signal to a set, the library's own too.
void add_any_signal(sigset_t& set, int sig);
// The signal mask, as sigprocmask sets it, for every signal.
void mask_signals(int how, const sigset_t& set, sigset_t* was);
// Sets a signal's handler (or SIG_DFL), with `flags` and the signals
// blocked while it runs.
void handle_signal(int sig, void (*handler)(int), int flags, const sigset_t& blocked);
// The handler a signal has now; SIG_ERR for one set with SA_SIGINFO (a
// handler of another kind, somebody else's) or one that cannot be read.
void (*handler_of(int sig))(int);
// Sends the signal to this process.
void raise_signal(int sig);

}  // namespace servisy
