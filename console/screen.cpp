#include "console/screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/attr.h"
#include "console/console.h"
#include "console/screen_model.h"
#include "console/utf8.h"

namespace servisy {
namespace {

bool to_terminal = false;  // standard output is a terminal
bool escapes = false;      // ... that understands escape sequences
bool colours = false;      // ... and may show colours
bool wraps = false;        // ... at least 80 columns wide: the console wraps its text itself
bool utf8 = false;         // the locale's characters are UTF-8
bool gone = false;         // nobody reads the output any more
unsigned char attribute = 0x07;  // light grey on black, as the PC starts
ScreenModel model;               // where the text stands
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

// The glyph at the front of `text` (not a C0 control) and how many bytes it
// takes; 0 for a C1 control, which some terminals obey (CSI as 0x9b, or as
// U+009B), so that none can change the terminal's state behind the
// program's back.
std::size_t glyph_at(std::string_view text, char32_t& glyph) {
  auto c = static_cast<unsigned char>(text[0]);
  glyph = c;
  if (c < 0x80) return c == 0x7f ? 0 : 1;
  if (!utf8) return c < 0xa0 ? 0 : 1;
  std::size_t n = utf8_char_at(text);
  if (n == 0) return c < 0xa0 ? 0 : 1;  // a stray byte shows as the terminal likes
  glyph = utf8_decode(text.substr(0, n));
  return n;
}

bool is_c1(char32_t glyph) { return glyph >= 0x80 && glyph < 0xa0; }

enum class Way { console_direct, standard_output };

// Writes text at the cursor and moves the model's cursor as the terminal's
// moves; returns how many cells the cursor went on. On a terminal only the
// controls that move the cursor or beep get through: anything else (an Esc
// inside a typed name, say) could change the terminal's state.
int put_text(std::string_view text, Way way) {
  if (!to_terminal) {  // a pipe or a file gets the bytes as written
    add(text);
    return 0;
  }
  bool direct = way == Way::console_direct;
  std::string sgr = direct && escapes ? sgr_for(attribute, colours) : "";
  bool coloured = false;
  auto uncolour = [&] {
    if (coloured) add(sgr_reset);
    coloured = false;
  };
  int moved = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) {
      uncolour();
      int column = model.column;
      switch (c) {
        case '\n':
          if (direct && escapes) {
            // Index (ESC D): one row down in the same column, scrolling at
            // the bottom, where the terminal would turn a line feed into CR LF.
            add("\x1b" "D");
          } else {
            add('\n');
            model_carriage_return(model);
          }
          model_line_feed(model);
          break;
        case '\r': add('\r'); model_carriage_return(model); break;
        case '\b': add('\b'); model_backspace(model); break;
        case '\t': add('\t'); model_tab(model); moved += model.column - column; break;
        case '\a': add('\a'); break;
        default: break;
      }
      ++i;
      continue;
    }
    char32_t glyph;
    std::size_t n = glyph_at(text.substr(i), glyph);
    if (n == 0 || is_c1(glyph)) {
      i += n == 0 ? 1 : n;
      continue;
    }
    if (!coloured && !sgr.empty()) {
      add(sgr);
      coloured = true;
    }
    add(text.substr(i, n));
    ++moved;
    // Past column 80 the PC's cursor goes to the next row at once; a
    // terminal would wait in column 80, or run on in a wider window.
    if (model_put(model, glyph, attribute) && wraps) add(escapes ? "\r\x1b" "D" : "\r\n");
    i += n;
  }
  uncolour();
  return moved;
}

}  // namespace

void screen_start() {
  gone = false;
  attribute = 0x07;
  model = ScreenModel{};
  cursor_hidden = 0;
  out_len = 0;
  to_terminal = isatty(STDOUT_FILENO);
  const char* term = std::getenv("TERM");
  escapes = to_terminal && term && *term && std::strcmp(term, "dumb") != 0;
  const char* no_colour = std::getenv("NO_COLOR");
  colours = escapes && !(no_colour && *no_colour);
  winsize size{};
  // A narrower terminal wraps by itself; an unknown width counts as 80.
  wraps = to_terminal && (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 ||
                          size.ws_col >= ScreenModel::columns);
  utf8 = locale_is_utf8();
}

void put_console(std::string_view text) { put_text(text, Way::console_direct); }

void put_stdout(std::string_view text) { put_text(text, Way::standard_output); }

int put_echo(std::string_view text) { return put_text(text, Way::standard_output); }

void put_rub_out(int cells) {
  for (; cells > 0; --cells) {
    bool up = model_rub_out(model, 0x07);
    if (up && escapes && wraps) {
      // back over the wrap: to the end of the row above, and stay there
      add("\x1b[A\x1b[80G \x1b[80G");
    } else {
      add("\b \b");
    }
  }
}

void put_clear() {
  model_clear(model, attribute);
  if (!escapes) return;
  bool ground = colours && (attribute & 0x70);
  if (ground) add(sgr_for(attribute, colours));  // blanks in the current background
  add("\x1b[H\x1b[2J");
  if (ground) add(sgr_reset);
}

void put_goto(int column, int row) {
  model_goto(model, column, row);
  if (!escapes) return;
  add("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void put_cursor(bool visible) {
  cursor_hidden = visible ? 0 : 1;
  if (escapes) add(visible ? "\x1b[?25h" : hide);
}

void set_colour(int colour) { attribute = with_colour(attribute, colour); }

void end_operation() {
  if (!to_terminal && out_len >= block) flush_output();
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
