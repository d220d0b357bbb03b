// The POSIX terminal's modes: taken at the start (keys one at a time, no
// echo, the keypad's transmit mode), given back on every way out, taken
// again on a resume; and what the terminal's description and its editing
// characters say.
#include "console/posix/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/key_forms.h"
#include "console/platform.h"
#include "console/posix/signals.h"
#include "console/posix/terminfo.h"
#include "console/posix/terminfo_keys.h"

namespace servisy {
namespace {

// Set before the handlers are installed, and only read by them afterwards:
// plain variables are safe there.
termios original{}, key_mode{};
bool keyboard_tty = false;

volatile std::sig_atomic_t active = 0;  // the terminal is ours
// The screen's release and resume bytes: static strings, swapped whole.
std::atomic<const char*> release_bytes{""}, resume_bytes{""};
static_assert(std::atomic<const char*>::is_always_lock_free, "read in the signal handlers");
bool screen_tty = false;
// The terminal's keypad transmit mode on and off (smkx and rmkx), as its
// description gives them: made at the start while no handler can run, and
// only read by the handlers; "" where nothing is to be sent.
char keypad_on[mode_string_max + 1] = "", keypad_off[mode_string_max + 1] = "";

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

// This process's group is the terminal's foreground (or there is no
// terminal to share): its modes are this program's to change. In the
// background they are the job in front's; a change made there with SIGTTOU
// blocked, as in a handler, would go through.
bool in_foreground() {
  pid_t front = tcgetpgrp(keyboard_tty ? STDIN_FILENO : STDOUT_FILENO);
  return front < 0 || front == getpgrp();
}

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

bool terminal_is_ours_in_front() { return active && in_foreground(); }

// Ending or stopping behind Ctrl-S: the output goes on again for the
// release bytes (the terminal must not be left without its cursor); a
// reader that has stopped reading gets them if it takes them soon.
void give_terminal_back() {
  if (keyboard_tty && !output_has_room()) {
    // TCOON alone restarts only what TCOOFF stopped, not the STOP key's stop
    tcflow(STDOUT_FILENO, TCOOFF);
    tcflow(STDOUT_FILENO, TCOON);
  }
  write_unheld(keypad_off, 100);
  write_unheld(release_bytes.load(), 100);
  set_mode(original);
}

void take_terminal_again() {
  set_mode(key_mode);
  write_unheld(keypad_on, 0);
  write_unheld(resume_bytes.load(), 0);
  note_taken_again();
}

void terminal_start() {
  screen_tty = output_is_terminal();
  io_start(screen_tty);
  choose_held_signals();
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
  {
    SignalsHeld held;
    describe_terminal();
    active = 1;
    // With no terminal on either side there is nothing to give back: every
    // signal's own action does what the handlers would, but for PID 1,
    // whose default is to take none.
    install_signal_handlers(keyboard_tty || screen_tty || getpid() == 1);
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
  give_terminal_back();
}

bool keyboard_is_interactive() { return keyboard_tty; }

bool terminal_taken_again() { return take_taken_again(); }

bool terminal_resized() { return take_resized(); }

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

}  // namespace servisy
