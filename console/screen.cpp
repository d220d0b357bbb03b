#include "console/screen.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/attr.h"
#include "console/session_over.h"
#include "console/screen_model.h"
#include "console/terminal.h"
#include "console/utf8.h"

namespace servisy {
namespace {

// Set once at the start, before the signal handlers that read `escapes`
// (through screen_release_bytes) are installed.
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

bool drain() {
  bool ok = gone || terminal_write(std::string_view(out, out_len));
  out_len = 0;
  if (!ok) gone = true;
  return ok;
}

void add(std::string_view s) {
  if (out_len + s.size() > sizeof out && !drain()) throw session_over{};
  if (s.size() > sizeof out) {
    if (!gone && !terminal_write(s)) {
      gone = true;
      throw session_over{};
    }
    return;
  }
  std::memcpy(out + out_len, s.data(), s.size());
  out_len += s.size();
}

void add(char c) { add(std::string_view(&c, 1)); }

// Writes text at the cursor; returns how many cells the cursor went on.
// Pipes and files get the bytes as written; a terminal gets only the
// controls that move the cursor or beep (an Esc inside a typed name, say,
// could change its state), and the console's own wrap after column 80.
int put_text(std::string_view text, Flow flow) {
  if (!to_terminal) {
    add(text);
    // The cells still count: an erased echo is rubbed out in the bytes too.
    return model_write(model, text, flow, attribute, utf8, [](const TextStep&) {});
  }
  bool direct = flow == Flow::console_direct;
  std::string sgr = direct && escapes ? sgr_for(attribute, colours) : "";
  bool coloured = false;
  auto uncolour = [&] {
    if (coloured) add(sgr_reset);
    coloured = false;
  };
  int moved = model_write(model, text, flow, attribute, utf8, [&](const TextStep& step) {
    if (step.kind != TextStep::glyph) uncolour();
    switch (step.kind) {
      case TextStep::glyph:
        if (step.wrapped_before && wraps) add(escapes ? "\r\x1b" "D" : "\r\n");
        if (!coloured && !sgr.empty()) {
          add(sgr);
          coloured = true;
        }
        add(step.bytes);
        // The PC's cursor goes to the next row at once; a terminal would
        // wait in column 80, or run on in a wider window.
        if (step.wrapped && wraps) add(escapes ? "\r\x1b" "D" : "\r\n");
        break;
      case TextStep::line_feed:
        if (direct && escapes) {
          // Index (ESC D): one row down in the same column, scrolling at
          // the bottom, where the terminal would turn a line feed into CR LF.
          add("\x1b" "D");
        } else {
          add('\n');
          model_carriage_return(model);  // and so does a terminal without escapes
        }
        break;
      case TextStep::carriage_return: add('\r'); break;
      case TextStep::backspace: add('\b'); break;
      // The PC's tab stops, every 8 columns up to 80: a wider terminal's
      // own would take a tab past column 80.
      case TextStep::tab:
        if (escapes) add("\x1b[" + std::to_string(model.column) + "G");
        else add('\t');
        break;
      case TextStep::bell: add('\a'); break;
    }
  });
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
  to_terminal = output_is_terminal();
  const char* term = std::getenv("TERM");
  escapes = to_terminal && term && *term && std::strcmp(term, "dumb") != 0;
  const char* no_colour = std::getenv("NO_COLOR");
  colours = escapes && !(no_colour && *no_colour);
  // A narrower terminal wraps by itself; an unknown width counts as 80.
  int width = to_terminal ? terminal_columns() : 0;
  wraps = to_terminal && (width == 0 || width >= ScreenModel::columns);
  utf8 = text_is_utf8(terminal_is_utf8());
}

void put_console(std::string_view text) { put_text(text, Flow::console_direct); }

void put_stdout(std::string_view text) { put_text(text, Flow::standard_output); }

int put_echo(std::string_view text) { return put_text(text, Flow::standard_output); }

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

void send_full_blocks() {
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
