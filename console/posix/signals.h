// The POSIX terminal's signals: every one that ends or stops the program
// gives the terminal back first, through one restore path.
#pragma once

#include <signal.h>

namespace servisy {

// The signals whose handlers touch the terminal stay blocked while one of
// these is in scope, so that none runs in the middle of a write call or of
// a mode change. Never across a wait: behind Ctrl-S they must still end it.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t was_;
};

// The handlers that give the terminal back wait while one of these is in
// scope, as around each write call of the output: a signal that comes
// meanwhile is acted on as the scope ends. It costs no system call when
// none comes, where blocking the signals would take two.
class WriteHeld {
 public:
  WriteHeld();
  ~WriteHeld();
  WriteHeld(const WriteHeld&) = delete;
  WriteHeld& operator=(const WriteHeld&) = delete;
};

// The set SignalsHeld blocks, made before any handler is installed.
void choose_held_signals();
// The handlers, with the held signals blocked (inside a SignalsHeld).
// `handled` false (no terminal on either side, not PID 1) leaves the
// signals that end or stop the program their own actions; a crash always
// gives the terminal back.
void install_signal_handlers(bool handled);

// Once each, set by the handlers: the terminal was taken again after a
// stop, or its size changed.
bool take_taken_again();
bool take_resized();
// A wait cut short by a signal: the terminal was taken again meanwhile.
bool taken_again_pending();
// Marks the terminal taken again (from a handler).
void note_taken_again();

}  // namespace servisy
