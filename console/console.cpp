// The console's output operations and its start and end.
#include "console/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/stdin.h"
#include "console/streams.h"
#include "console/terminal.h"

namespace servisy {
namespace {

[[gnu::format(printf, 2, 0)]] int format_to(void (*put)(std::string_view), const char* format, va_list args) {
  char text[1024];
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(text, sizeof text, format, args);
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
    put(std::string_view(text, static_cast<std::size_t>(n)));
  } else if (n >= 0) {
    std::string long_text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(long_text.data(), long_text.size(), format, again);
    long_text.pop_back();
    put(long_text);
  }
  va_end(again);
  end_operation();
  return n;
}

void end_at_exit() { console_end(); }

}  // namespace

void console_start() {
  static bool registered = false;
  tzset();
  screen_start();
  terminal_start();
  keyboard_start();
  stdin_start();
  if (!registered) std::atexit(end_at_exit);
  registered = true;
}

void console_end() {
  flush_output_quietly();
  terminal_restore();
}

void clrscr() {
  put_clear();
  end_operation();
}

void textcolor(int colour) { set_colour(colour); }

int cprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = format_to(put_console, format, args);
  va_end(args);
  return n;
}

void gotoxy(int x, int y) {
  if (x < 1 || x > 80 || y < 1 || y > 25) return;  // off the screen: stay put
  put_goto(x, y);
  end_operation();
}

void _setcursortype(int type) {
  put_cursor(type != 0);
  end_operation();
}

int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = format_to(put_stdout, format, args);
  va_end(args);
  return n;
}

int puts(const char* text) {
  put_stdout(text);
  put_stdout("\n");
  end_operation();
  return 1;
}

}  // namespace servisy
