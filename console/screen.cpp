// The shared screen: the attribute, the model of the PC screen and the
// bytes that show it on a terminal. A platform only presents the result.
#include "console/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/pc/attr.h"
#include "console/platform.h"
#include "console/pc/screen_model.h"
#include "console/session_over.h"
#include "console/pc/utf8.h"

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
struct {
  int column = 1, row = 1;
  long scrolls = 0;  // the model's, then: the row has moved up since by the difference
} echo_start;           // where the echo of the line being read began
bool line_read = false;  // between put_echo_start and put_echo_end

constexpr char release[] = "\x1b[m\x1b[?25h";
constexpr char hide[] = "\x1b[?25l";

void add_glyph(std::string& to, char32_t c) {
  if (utf8) utf8_append(to, c);
  else to += static_cast<char>(c);
}

// The whole screen from the cells, the cursor where it stands: for a
// terminal that may show anything now (the shell wrote on it while the
// program was stopped).
bool blank(const ScreenCell& c) { return c.glyph == U' ' && c.cluster == 0 && (c.attribute & 0x70) == 0; }

std::string cursor_to(int column, int row) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

std::string redraw() {
  std::string s = "\x1b[m\x1b[H\x1b[2J";
  for (int r = 1; r <= ScreenModel::rows; ++r) {
    int last = ScreenModel::columns;
    while (last > 0 && blank(model.at(last, r))) --last;
    if (last == 0) continue;
    s += "\x1b[" + std::to_string(r) + ";1H";
    int in_force = -1;
    for (int c = 1; c <= last; ++c) {
      const ScreenCell& cell = model.at(c, r);
      if (cell.glyph == 0) continue;  // the right half of a wide character
      if (cell.attribute != in_force) {
        s += sgr_reset;
        s += sgr_for(cell.attribute, facts.colours);
        in_force = cell.attribute;
      }
      for (char32_t point : model_cluster(model, cell)) add_glyph(s, point);
    }
    s += sgr_reset;
  }
  s += cursor_to(model.column, model.row);
  if (!cursor_visible) s += hide;
  return s;
}

bool present(std::string_view bytes) {
  // Taken again after a stop: the cells already hold what the bytes would
  // change, so the whole screen goes instead (with the bells they ring).
  std::string whole;
  if (terminal_taken_again() && facts.escapes && !gone) {
    whole = redraw();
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
  if (!facts.bytes) return;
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

void add(char c) { add(std::string_view(&c, 1)); }

// To the start of the next row: ESC D scrolls at the bottom without the
// terminal's own line end; a screen without escapes gets CR LF.
void next_row() { add(facts.escapes ? "\r\x1b" "D" : "\r\n"); }

// Writes text at the cursor; returns how many cells the cursor went on.
// Pipes and files get the bytes as written; a terminal gets only the
// controls that move the cursor or beep (an Esc inside a typed name, say,
// could change its state), and the console's own wrap after column 80.
// Standard-output text carries no colour of its own: light grey in the
// cells, the terminal's own colours in the bytes.
// A new size: the terminal wraps by itself where it is narrower than 80.
void follow_resize() {
  if (terminal_resized()) facts.wraps = screen_facts().wraps;
}

int put_text(std::string_view text, Flow flow) {
  follow_resize();
  bool direct = flow == Flow::console_direct;
  unsigned char shown = direct ? attribute : 0x07;
  if (!facts.bytes) {  // the cells are the whole of it
    return model_write(model, text, flow, shown, charset, [](const TextStep& step) {
      if (step.kind == TextStep::bell) ++bells;
    });
  }
  if (!facts.terminal) {
    add(text);
    // The cells still count: an erased echo is rubbed out in the bytes too.
    return model_write(model, text, flow, shown, charset, [](const TextStep&) {});
  }
  std::string sgr = direct && facts.escapes ? sgr_for(attribute, facts.colours) : "";
  bool coloured = false;
  auto uncolour = [&] {
    if (coloured) add(sgr_reset);
    coloured = false;
  };
  int moved = model_write(model, text, flow, shown, charset, [&](const TextStep& step) {
    if (step.kind != TextStep::glyph) uncolour();
    switch (step.kind) {
      case TextStep::glyph:
        if (step.wrapped_before && facts.wraps) next_row();
        if (!coloured && !sgr.empty()) {
          add(sgr);
          coloured = true;
        }
        add(step.bytes);
        // The PC's cursor goes to the next row at once; a terminal would
        // wait in column 80, or run on in a wider window.
        if (step.wrapped && facts.wraps) next_row();
        break;
      case TextStep::line_feed:
        if (direct && facts.escapes) {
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
        if (facts.escapes) add("\x1b[" + std::to_string(model.column) + "G");
        else add('\t');
        break;
      case TextStep::bell: add('\a'); break;
    }
  });
  uncolour();
  return moved;
}

// What gives the screen back on the way out, and takes it again on a resume.
void tell_restore_bytes() {
  terminal_restore_bytes(facts.escapes ? release : "", facts.escapes && !cursor_visible ? hide : "");
}

}  // namespace

void screen_start() {
  gone = false;
  attribute = 0x07;
  model = ScreenModel{};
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

namespace {

// The echo written again from where it began, its old cells blanked: right
// on a terminal that drew some cluster at another width than the model's.
void write_echo_again(int start_row, std::string_view echo) {
  const int old_column = model.column, old_row = model.row;
  for (int r = start_row, c = echo_start.column; r < old_row || (r == old_row && c < old_column);) {
    model.at(c, r) = {U' ', 0x07, 0};
    if (++c > ScreenModel::columns) {
      c = 1;
      ++r;
    }
  }
  model.open = {};
  model_goto(model, echo_start.column, start_row);
  add(cursor_to(echo_start.column, start_row));
  put_text(echo, Flow::standard_output);
  // What is left of the old echo goes, from where the terminal's own
  // drawing of the new one ended (its cursor, saved and given back) to the
  // ends of the old one's rows, where they hold nothing else.
  add("\x1b" "7");
  for (int r = model.row; r <= old_row; ++r) {
    int from = r == model.row ? model.column : 1;
    if (r != model.row) add(cursor_to(1, r));
    bool rest_blank = true;
    for (int c = from; c <= ScreenModel::columns; ++c) rest_blank = rest_blank && blank(model.at(c, r));
    if (rest_blank) {
      add("\x1b[K");
    } else {
      int to = r == old_row ? old_column - 1 : ScreenModel::columns;
      add(std::string(static_cast<std::size_t>(std::max(0, to - from + 1)), ' '));
    }
  }
  add("\x1b" "8");
}

}  // namespace

void put_rub_out(int cells, std::string_view echo) {
  follow_resize();
  const int start_row = echo_start.row - static_cast<int>(model.scrolls - echo_start.scrolls);
  if (cells > 0 && facts.escapes && facts.wraps && start_row >= 1) {
    write_echo_again(start_row, echo);
    return;
  }
  for (; cells > 0; --cells) {
    bool up = model_rub_out(model, 0x07);
    if (up && facts.escapes && facts.wraps) {
      // back over the wrap: to the end of the row above, and stay there
      add("\x1b[A\x1b[80G \x1b[80G");
    } else {
      add("\b \b");
    }
  }
}

void put_clear() {
  model_clear(model, attribute);
  if (!facts.escapes) return;
  bool ground = facts.colours && (attribute & 0x70);
  if (ground) add(sgr_for(attribute, facts.colours));  // blanks in the current background
  add("\x1b[H\x1b[2J");
  if (ground) add(sgr_reset);
}

void put_goto(int column, int row) {
  model_goto(model, column, row);
  if (!facts.escapes) return;
  add("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
}

void put_cursor(bool visible) {
  cursor_visible = visible;
  tell_restore_bytes();
  if (facts.escapes) add(visible ? "\x1b[?25h" : hide);
}

void set_colour(int colour) { attribute = with_colour(attribute, colour); }

void send_full_blocks() {
  if (!facts.terminal && out_len >= block) flush_output();
}

void flush_output() {
  if (!drain()) throw session_over{};
}

void flush_output_quietly() { drain(); }

// A terminal's cursor is where the cells say; a file ends where its bytes do.
bool errors_would_start_mid_line() {
  if (!facts.errors_alongside) return false;
  return facts.terminal ? model.column != 1 : last_byte != '\n';
}

}  // namespace servisy
