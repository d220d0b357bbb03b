// The console-direct screen operations, and the console's start and end.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

#include "console/pc/format.h"
#include "console/input.h"
#include "console/keyboard.h"
#include "console/platform.h"
#include "console/screen.h"
#include "console/stdin.h"
#include "console/stdin_start.h"

namespace servisy {
namespace {

void end_at_exit() { console_end(); }

// The failure's one line on standard error, on a line of its own.
void tell(const char* what) {
  std::fprintf(stderr, "%sservisy: %s\n", errors_would_start_mid_line() ? "\n" : "", what);
}

// The program cannot go on: what it wrote last goes out (this is no
// signal handler), the terminal comes back, and then the word for it.
[[noreturn]] void fail(const char* what) {
  flush_output_quietly();
  terminal_restore();
  tell(what);
  std::abort();
}

// An exception nobody caught.
[[noreturn]] void on_terminate() {
  const char* what = "an error nobody caught";
  try {
    if (std::exception_ptr caught = std::current_exception()) std::rethrow_exception(caught);
  } catch (const std::bad_alloc&) {
    what = "out of memory";
  } catch (...) {
  }
  fail(what);
}

// A failed allocation, wherever it is: said at once, needing no memory for
// an exception to carry it (with too little, there is none to be had).
[[noreturn]] void on_out_of_memory() { fail("out of memory"); }

bool failure_told = false;  // the failure is said once, also when run again at exit

}  // namespace

void console_start() {
  static bool registered = false;
  terminal_start();
  std::set_terminate(on_terminate);
  std::set_new_handler(on_out_of_memory);
  screen_start();
  input_start();
  keyboard_start();
  key_reads_start();
  stdin_start();
  failure_told = false;
  if (!registered) std::atexit(end_at_exit);
  registered = true;
}

int console_end() {
  flush_output_quietly();
  terminal_restore();
  std::string failure = terminal_failure();
  if (failure.empty()) return 0;
  if (!failure_told) tell(failure.c_str());
  failure_told = true;
  return 1;
}

void clrscr() {
  put_clear();
  send_full_blocks();
}

void textcolor(int colour) { set_colour(colour); }

int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  put_console(text);
  send_full_blocks();
  return static_cast<int>(text.size());
}

void gotoxy(int x, int y) {
  if (x < 1 || x > 80 || y < 1 || y > 25) return;  // off the screen: stay put
  put_goto(x, y);
  send_full_blocks();
}

void _setcursortype(int type) {
  put_cursor(type != 0);
  send_full_blocks();
}

}  // namespace servisy
