#include "console/pc/terminal_bytes.h"

#include <algorithm>

#include "console/pc/attr.h"
#include "console/pc/utf8.h"

namespace servisy {
namespace {

std::string cursor_to(int column, int row) { return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H"; }

// To the start of the next row: ESC D scrolls at the bottom without the
// terminal's own line end; a screen without escapes gets CR LF.
void next_row(std::string& bytes, const ScreenFacts& facts) { bytes += takes_escapes(facts) ? "\r\x1b" "D" : "\r\n"; }

bool blank(const ScreenCell& c) { return c.glyph == U' ' && !c.clustered && (c.attribute & 0x70) == 0; }

void add_glyph(std::string& to, char32_t c, const Charset& charset) {
  if (charset.utf8) utf8_append(to, c);
  else to += static_cast<char>(c);
}

void terminal_text(std::string& bytes, ScreenModel& model, std::string_view text, Flow flow, unsigned char attribute,
                   const Charset& charset, const ScreenFacts& facts, TextShown& shown) {
  const bool direct = flow == Flow::console_direct;
  const bool escapes = takes_escapes(facts);
  const std::string sgr = direct && escapes ? sgr_for(attribute, facts.colours) : "";
  bool coloured = false;
  auto uncolour = [&] {
    if (coloured) bytes += sgr_reset;
    coloured = false;
  };
  auto on_step = [&](const TextStep& step) {
    if (step.kind != TextStep::glyph) uncolour();
    switch (step.kind) {
      case TextStep::glyph:
        if (step.wrapped_before && facts.wraps) next_row(bytes, facts);
        if (!coloured && !sgr.empty()) {
          bytes += sgr;
          coloured = true;
        }
        bytes += step.bytes;
        // The PC's cursor goes to the next row at once; a terminal would
        // wait in column 80, or run on in a wider window.
        if (step.wrapped && facts.wraps) next_row(bytes, facts);
        break;
      case TextStep::line_feed:
        if (direct && escapes) {
          // Index (ESC D): one row down in the same column, scrolling at
          // the bottom, where the terminal would turn a line feed into CR LF.
          bytes += "\x1b" "D";
        } else {
          bytes += '\n';
          model_carriage_return(model);  // and so does a terminal without escapes
        }
        break;
      case TextStep::carriage_return: bytes += '\r'; break;
      case TextStep::backspace: bytes += '\b'; break;
      // The PC's tab stops, every 8 columns up to 80: a wider terminal's
      // own would take a tab past column 80.
      case TextStep::tab:
        if (escapes) bytes += "\x1b[" + std::to_string(model.column) + "G";
        else bytes += '\t';
        break;
      case TextStep::bell: ++shown.bells; bytes += '\a'; break;
    }
  };
  // std::function keeps a closure of one reference in itself: no allocation
  // for each write.
  shown.moved = model_write(model, text, flow, direct ? attribute : 0x07, charset,
                            [&on_step](const TextStep& step) { on_step(step); });
  uncolour();
}

// The echo written again from where it began, its old cells blanked: right
// on a terminal that drew some cluster at another width than the model's.
void echo_again(std::string& bytes, ScreenModel& model, EchoStart start, int start_row, std::string_view echo,
                const Charset& charset, const ScreenFacts& facts) {
  const int old_column = model.column, old_row = model.row;
  for (int r = start_row, c = start.column; r < old_row || (r == old_row && c < old_column);) {
    model.at(c, r) = {U' ', 0x07, 0};
    if (++c > ScreenModel::columns) {
      c = 1;
      ++r;
    }
  }
  model.open = {};
  model_goto(model, start.column, start_row);
  bytes += cursor_to(start.column, start_row);
  text_bytes(bytes, model, echo, Flow::standard_output, 0x07, charset, facts);
  // What is left of the old echo goes, from where the terminal's own
  // drawing of the new one ended (its cursor, saved and given back) to the
  // ends of the old one's rows, where they hold nothing else.
  bytes += "\x1b" "7";
  for (int r = model.row; r <= old_row; ++r) {
    int from = r == model.row ? model.column : 1;
    if (r != model.row) bytes += cursor_to(1, r);
    bool rest_blank = true;
    for (int c = from; c <= ScreenModel::columns; ++c) rest_blank = rest_blank && blank(model.at(c, r));
    if (rest_blank) {
      bytes += "\x1b[K";
    } else {
      int to = r == old_row ? old_column - 1 : ScreenModel::columns;
      bytes += std::string(static_cast<std::size_t>(std::max(0, to - from + 1)), ' ');
    }
  }
  bytes += "\x1b" "8";
}

}  // namespace

TextShown text_bytes(std::string& bytes, ScreenModel& model, std::string_view text, Flow flow,
                     unsigned char attribute, const Charset& charset, const ScreenFacts& facts) {
  TextShown shown;
  switch (facts.kind) {
    case ScreenKind::cells:  // the cells are the whole of it
      shown.moved = model_write(model, text, flow, flow == Flow::console_direct ? attribute : 0x07, charset,
                                [&](const TextStep& step) { shown.bells += step.kind == TextStep::bell; });
      break;
    case ScreenKind::pipe:
      bytes += text;
      // The cells still count: an erased echo is rubbed out in the bytes too.
      shown.moved = model_write(model, text, flow, 0x07, charset,
                                [&](const TextStep& step) { shown.bells += step.kind == TextStep::bell; });
      break;
    case ScreenKind::plain_terminal:
    case ScreenKind::escape_terminal: terminal_text(bytes, model, text, flow, attribute, charset, facts, shown); break;
  }
  return shown;
}

void rub_out_bytes(std::string& bytes, ScreenModel& model, int cells, EchoStart start, std::string_view echo,
                   const Charset& charset, const ScreenFacts& facts) {
  const bool across_rows = takes_escapes(facts) && facts.wraps;
  const int start_row = start.row - static_cast<int>(model.scrolls - start.scrolls);
  if (cells > 0 && across_rows && start_row >= 1) {
    echo_again(bytes, model, start, start_row, echo, charset, facts);
    return;
  }
  for (; cells > 0; --cells) {
    bool up = model_rub_out(model, 0x07);
    // back over the wrap: to the end of the row above, and stay there
    bytes += up && across_rows ? "\x1b[A\x1b[80G \x1b[80G" : "\b \b";
  }
}

void clear_bytes(std::string& bytes, ScreenModel& model, unsigned char attribute, const ScreenFacts& facts) {
  model_clear(model, attribute);
  if (!takes_escapes(facts)) return;
  bool ground = facts.colours && (attribute & 0x70);
  if (ground) bytes += sgr_for(attribute, facts.colours);  // blanks in the current background
  bytes += "\x1b[H\x1b[2J";
  if (ground) bytes += sgr_reset;
}

void goto_bytes(std::string& bytes, ScreenModel& model, int column, int row, const ScreenFacts& facts) {
  model_goto(model, column, row);
  if (takes_escapes(facts)) bytes += cursor_to(column, row);
}

std::string redraw_bytes(const ScreenModel& model, bool cursor_visible, const Charset& charset,
                         const ScreenFacts& facts) {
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
      for (char32_t point : model_cluster(model, cell)) add_glyph(s, point, charset);
    }
    s += sgr_reset;
  }
  s += cursor_to(model.column, model.row);
  if (!cursor_visible) s += hide_bytes;
  return s;
}

}  // namespace servisy
