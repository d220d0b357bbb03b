#include "console/screen.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/attr.h"
#include "console/console.h"

namespace servisy {
namespace {

bool to_terminal = false;  // standard output is a terminal
bool escapes = false;      // ... that understands escape sequences
bool colours = false;      // ... and may show colours
bool gone = false;         // nobody reads the output any more
unsigned char attribute = 0x07;  // light grey on black, as the PC starts
volatile std::sig_atomic_t cursor_hidden = 0;  // read by the signal handlers

char out[4096];
std::size_t out_len = 0;
constexpr std::size_t block = 512;

constexpr char release[] = "\x1b[m\x1b[?25h";
constexpr char hide[] = "\x1b[?25l";

bool send(const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

bool drain() {
  bool ok = gone || send(out, out_len);
  out_len = 0;
  if (!ok) gone = true;
  return ok;
}

void add(std::string_view s) {
  if (out_len + s.size() > sizeof out && !drain()) throw session_over{};
  if (s.size() > sizeof out) {
    if (!gone && !send(s.data(), s.size())) {
      gone = true;
      throw session_over{};
    }
    return;
  }
  std::memcpy(out + out_len, s.data(), s.size());
  out_len += s.size();
}

void add(char c) { add(std::string_view(&c, 1)); }

bool printable(unsigned char c) { return c >= 0x20 && c != 0x7f; }

// On a terminal only the controls that move the cursor or beep get through:
// anything else (an Esc inside a typed name, say) could change the
// terminal's state behind the program's back.
bool shown_control(unsigned char c) {
  return c == '\a' || c == '\b' || c == '\t' || c == '\n' || c == '\r';
}

bool keep(unsigned char c) { return !to_terminal || printable(c) || shown_control(c); }

}  // namespace

void screen_start() {
  gone = false;
  attribute = 0x07;
  cursor_hidden = 0;
  out_len = 0;
  to_terminal = isatty(STDOUT_FILENO);
  const char* term = std::getenv("TERM");
  escapes = to_terminal && term && *term && std::strcmp(term, "dumb") != 0;
  const char* no_colour = std::getenv("NO_COLOR");
  colours = escapes && !(no_colour && *no_colour);
}

void put_console(std::string_view text) {
  if (!escapes) {
    for (char c : text)
      if (keep(static_cast<unsigned char>(c))) add(c);
    return;
  }
  std::string sgr = sgr_for(attribute, colours);
  std::size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (printable(c)) {
      std::size_t j = i;
      while (j < text.size() && printable(static_cast<unsigned char>(text[j]))) ++j;
      add(sgr);
      add(text.substr(i, j - i));
      if (!sgr.empty()) add(sgr_reset);
      i = j;
      continue;
    }
    // Index (ESC D): one row down in the same column, scrolling at the
    // bottom, where the terminal would turn a plain line feed into CR LF.
    if (c == '\n') add("\x1b" "D");
    else if (shown_control(c)) add(static_cast<char>(c));
    ++i;
  }
}

void put_stdout(std::string_view text) {
  for (char c : text)
    if (keep(static_cast<unsigned char>(c))) add(c);
}

void put_clear() {
  if (!escapes) return;
  bool ground = colours && (attribute & 0x70);
  if (ground) add(sgr_for(attribute, colours));  // blanks in the current background
  add("\x1b[H\x1b[2J");
  if (ground) add(sgr_reset);
}

void put_goto(int column, int row) {
  if (!escapes) return;
  add("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void put_cursor(bool visible) {
  cursor_hidden = visible ? 0 : 1;
  if (escapes) add(visible ? "\x1b[?25h" : hide);
}

void set_colour(int colour) { attribute = with_colour(attribute, colour); }

void end_operation() {
  if (to_terminal || out_len >= block) flush_output();
}

void flush_output() {
  if (!drain()) throw session_over{};
}

void flush_output_quietly() { drain(); }

std::string_view screen_release_bytes() {
  return escapes ? std::string_view(release, sizeof release - 1) : std::string_view();
}

std::string_view screen_resume_bytes() {
  return escapes && cursor_hidden ? std::string_view(hide, sizeof hide - 1) : std::string_view();
}

}  // namespace servisy
