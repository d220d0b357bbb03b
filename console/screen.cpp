// The shared screen's state: the attribute, the model of the PC screen, the
// cursor and the output gathered for the next wait (terminal_bytes.h makes
// the bytes). A platform only presents the result.
#include "console/screen.h"

#include <cstring>
#include <string>

#include "console/pc/attr.h"
#include "console/pc/screen_model.h"
#include "console/pc/terminal_bytes.h"
#include "console/platform.h"
#include "console/session_over.h"

namespace servisy {
namespace {

ScreenFacts facts;    // what the screen is, looked at once at the start
bool utf8 = false;    // the characters are UTF-8
Charset charset;      // ... or a byte each, in this set
bool gone = false;    // nobody reads the output any more
unsigned char attribute = 0x07;  // light grey on black, as the PC starts
ScreenModel model;               // where the text stands
bool cursor_visible = true;
int bells = 0;  // rung since the last present

char out[4096];
std::size_t out_len = 0;
constexpr std::size_t block = 512;
char last_byte = '\n';  // the output's last byte (none yet: as after a line)
EchoStart echo_start;     // where the echo of the line being read began
bool line_read = false;  // between put_echo_start and put_echo_end

bool present(std::string_view bytes) {
  // Taken again after a stop: the cells already hold what the bytes would
  // change, so the whole screen goes instead (with the bells they ring).
  std::string whole;
  if (terminal_taken_again() && takes_escapes(facts) && !gone) {
    whole = redraw_bytes(model, cursor_visible, charset, facts);
    for (char c : bytes)
      if (c == '\a') whole += c;
    bytes = whole;
  }
  bool ok = gone || screen_present(bytes, ScreenShown{model, cursor_visible, bells, line_read});
  bells = 0;
  if (!ok) gone = true;
  return ok;
}

bool drain() {
  bool ok = present(std::string_view(out, out_len));
  out_len = 0;
  return ok;
}

void add(std::string_view s) {
  if (!shown_from_bytes(facts)) return;
  if (out_len + s.size() > sizeof out && !drain()) throw session_over{};
  if (s.size() > sizeof out) {
    last_byte = s.back();
    if (!present(s)) throw session_over{};
    return;
  }
  std::memcpy(out + out_len, s.data(), s.size());
  out_len += s.size();
  if (!s.empty()) last_byte = s.back();
}

// A new size: the terminal wraps by itself where it is narrower than 80.
void follow_resize() {
  if (terminal_resized()) facts.wraps = screen_facts().wraps;
}

// Writes text at the cursor; returns how many cells the cursor went on.
int put_text(std::string_view text, Flow flow) {
  follow_resize();
  std::string bytes;
  TextShown shown = text_bytes(bytes, model, text, flow, attribute, charset, facts);
  bells += shown.bells;
  add(bytes);
  return shown.moved;
}

// What gives the screen back on the way out, and takes it again on a resume.
void tell_restore_bytes() {
  bool escapes = takes_escapes(facts);
  set_terminal_restore_bytes(escapes ? release_bytes : "", escapes && !cursor_visible ? hide_bytes : "");
}

}  // namespace

void screen_start() {
  gone = false;
  attribute = 0x07;
  model_reset(model);
  cursor_visible = true;
  bells = 0;
  line_read = false;
  out_len = 0;
  last_byte = '\n';
  facts = screen_facts();
  utf8 = text_is_utf8();
  charset = Charset(utf8, utf8 ? 0 : c1_glyphs());
  tell_restore_bytes();
}

void put_console(std::string_view text) { put_text(text, Flow::console_direct); }

void put_stdout(std::string_view text) { put_text(text, Flow::standard_output); }

int put_echo(std::string_view text) { return put_text(text, Flow::standard_output); }

void put_echo_start() {
  echo_start = {model.column, model.row, model.scrolls};
  line_read = true;
}

void put_echo_end() { line_read = false; }

void put_rub_out(int cells, std::string_view echo) {
  follow_resize();
  std::string bytes;
  rub_out_bytes(bytes, model, cells, echo_start, echo, charset, facts);
  add(bytes);
}

void put_clear() {
  std::string bytes;
  clear_bytes(bytes, model, attribute, facts);
  add(bytes);
}

void put_goto(int column, int row) {
  std::string bytes;
  goto_bytes(bytes, model, column, row, facts);
  add(bytes);
}

void put_cursor(bool visible) {
  cursor_visible = visible;
  tell_restore_bytes();
  if (takes_escapes(facts)) add(visible ? "\x1b[?25h" : hide_bytes);
}

void set_colour(int colour) { attribute = with_colour(attribute, colour); }

void send_full_blocks() {
  if (!is_interactive(facts) && out_len >= block) flush_output();
}

void flush_output() {
  if (!drain()) throw session_over{};
}

void flush_output_quietly() { drain(); }

// A terminal's cursor is where the cells say; a file ends where its bytes do.
bool errors_would_start_mid_line() {
  if (!facts.errors_alongside) return false;
  return is_interactive(facts) ? model.column != 1 : last_byte != '\n';
}

}  // namespace servisy
