/*
 * Keeps the PC screen as a grid of cells with a cursor, and turns written text into changes to
 * both. model_write takes text apart into control characters and glyphs: the controls move the
 * cursor through the small functions, and each glyph goes through model_put, which wraps and
 * scrolls by way of model_line_feed. After each change a callback is told what happened, so a
 * caller can follow along with its own output. Columns and rows count from 1.
 */
#include "console/screen_model.h"

#include <algorithm>

#include "console/glyph_width.h"
#include "console/utf8.h"

namespace servisy {

Placed model_put(ScreenModel& s, char32_t glyph, unsigned char attribute) {
  const int width = glyph_width(glyph);
  if (width == 0) {
    // with the character before the cursor, or nothing at the top left
    int col = s.column - 1, row = s.row;
    // At column 1 the character before the cursor is the last cell of the row above, since a full
    // row wraps at once.
    if (col < 1) {
      if (row == 1) return {};
      col = ScreenModel::columns;
      --row;
    }
    if (s.at(col, row).glyph == 0 && col > 1) --col;  // the right half of a wide one
    // A cell holds one mark: a second one for the same cell is dropped.
    if (s.at(col, row).mark == 0) s.at(col, row).mark = glyph;
    return {};
  }
  Placed placed;
  // A wide glyph is never split across rows. At column 80 it goes to columns 1 and 2 of the next
  // row, and cells comes to 3: the skipped cell and its own two.
  if (width == 2 && s.column == ScreenModel::columns) {
    s.column = 1;
    model_line_feed(s);
    placed.wrapped_before = true;
    placed.cells = 1;
  }
  s.at(s.column, s.row) = {glyph, attribute, 0};
  if (width == 2) s.at(s.column + 1, s.row) = {0, attribute, 0};
  placed.cells += width;
  if (s.column + width <= ScreenModel::columns) {
    s.column += width;
  } else {
    s.column = 1;
    model_line_feed(s);
    placed.wrapped_after = true;
  }
  return placed;
}

void model_line_feed(ScreenModel& s) {
  if (s.row < ScreenModel::rows) {
    ++s.row;
    return;
  }
  // On the last row the text moves up instead of the cursor, and the column is kept.
  std::copy(s.cells.begin() + ScreenModel::columns, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - ScreenModel::columns, s.cells.end(), ScreenCell{});
}

void model_carriage_return(ScreenModel& s) { s.column = 1; }

void model_backspace(ScreenModel& s) { s.column = std::max(1, s.column - 1); }

// Stops are at 9, 17 and so on: column 8 goes to 9, and column 73 would reach 81, so it stays
// within the row at 80.
void model_tab(ScreenModel& s) { s.column = std::min(ScreenModel::columns, (s.column - 1) / 8 * 8 + 9); }

void model_clear(ScreenModel& s, unsigned char attribute) {
  s.cells.fill({U' ', attribute});
  s.column = s.row = 1;
}

void model_goto(ScreenModel& s, int column, int row) {
  if (column < 1 || column > ScreenModel::columns || row < 1 || row > ScreenModel::rows) return;
  s.column = column;
  s.row = row;
}

// True only when the cursor went up a row; false covers both a step left and the top left corner,
// where nothing changes.
bool model_rub_out(ScreenModel& s, unsigned char attribute) {
  bool up = false;
  if (s.column > 1) {
    --s.column;
  } else if (s.row > 1) {
    --s.row;
    s.column = ScreenModel::columns;
    up = true;
  } else {
    return false;
  }
  s.at(s.column, s.row) = {U' ', attribute};
  return up;
}

namespace {

// The glyph at the front of `text`, not a C0 control, and its length in
// bytes; 0 for a C1 control, or DEL.
std::size_t glyph_at(std::string_view text, const Charset& charset, char32_t& glyph) {
  auto c = static_cast<unsigned char>(text[0]);
  glyph = c;
  if (c == 0x7f) return 0;
  if (c < 0x80) return 1;
  // One bit for each byte from 0x80: 0x85 is a glyph when bit 5 is set.
  if (!charset.utf8) return c >= 0xa0 || (charset.c1_glyphs >> (c - 0x80) & 1) ? 1 : 0;
  std::size_t n = utf8_char_at(text);
  if (n == 0) return c < 0xa0 ? 0 : 1;  // a stray byte: whatever the screen makes of it
  glyph = utf8_decode(text.substr(0, n));
  return glyph < 0xa0 ? 0 : n;
}

}  // namespace

int model_write(ScreenModel& s, std::string_view text, Flow flow, unsigned char attribute, const Charset& charset,
                const std::function<void(const TextStep&)>& step) {
  const bool utf8 = charset.utf8;
  int moved = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20) {
      ++i;
      switch (c) {
        case '\n':
          if (flow == Flow::standard_output) model_carriage_return(s);
          model_line_feed(s);
          step({TextStep::line_feed, {}, false});
          break;
        case '\r': model_carriage_return(s); step({TextStep::carriage_return, {}, false}); break;
        case '\b': model_backspace(s); step({TextStep::backspace, {}, false}); break;
        case '\t': {
          int from = s.column;
          model_tab(s);
          // Only tabs and glyphs count; a backspace takes nothing off.
          moved += s.column - from;
          step({TextStep::tab, {}, false});
          break;
        }
        case '\a': step({TextStep::bell, {}, false}); break;
        default: break;
      }
      continue;
    }
    char32_t glyph;
    std::size_t n = glyph_at(text.substr(i), charset, glyph);
    if (n == 0) {  // a C1 control: dropped whole
      std::size_t whole = utf8 ? utf8_char_at(text.substr(i)) : 0;
      // Goes on at least one byte, or the loop would never end.
      i += whole ? whole : 1;
      continue;
    }
    Placed placed = model_put(s, glyph, attribute);
    moved += placed.cells;
    step({TextStep::glyph, text.substr(i, n), placed.wrapped_after, placed.wrapped_before});
    i += n;
  }
  return moved;
}

}  // namespace servisy
