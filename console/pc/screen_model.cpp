#include "console/pc/screen_model.h"

#include <algorithm>

#include "console/pc/utf8.h"

namespace servisy {

namespace {

// The number in the model's cells of a cell of it.
std::size_t number_of(const ScreenModel& s, const ScreenCell& cell) {
  return static_cast<std::size_t>(&cell - s.cells.data());
}

// Where in the model's clusters the latest entry for a cell is (the end
// for none).
std::size_t latest_entry(const ScreenModel& s, std::size_t cell) {
  for (std::size_t i = s.clusters.size(); i-- > 0;)
    if (static_cast<std::size_t>(s.clusters[i].cell) == cell) return i;
  return s.clusters.size();
}

// Appends a code point to a cell's cluster.
void add_to_cluster(ScreenModel& s, ScreenCell& cell, char32_t c) {
  const std::size_t n = number_of(s, cell);
  if (!cell.clustered) {
    // Stale entries (their cells written over) are dropped when they pile up:
    // a clustered cell's latest is kept, the others go.
    if (s.clusters.size() >= s.cells.size()) {
      std::array<bool, ScreenModel::columns * ScreenModel::rows> seen{};
      std::vector<ClusterRest> kept;
      for (std::size_t i = s.clusters.size(); i-- > 0;) {
        const auto at = static_cast<std::size_t>(s.clusters[i].cell);
        if (!s.cells[at].clustered || seen[at]) continue;
        seen[at] = true;
        kept.push_back(std::move(s.clusters[i]));
      }
      std::reverse(kept.begin(), kept.end());
      s.clusters = std::move(kept);
    }
    s.clusters.push_back({static_cast<int>(n), {}});
    cell.clustered = 1;
  }
  s.clusters[latest_entry(s, n)].rest += c;
}

// The cell before the cursor (the left half of a wide one), or none at the
// top left.
ScreenCell* cell_before_cursor(ScreenModel& s) {
  int col = s.column - 1, row = s.row;
  if (col < 1) {
    if (row == 1) return nullptr;
    col = ScreenModel::columns;
    --row;
  }
  if (s.at(col, row).glyph == 0 && col > 1) --col;
  return &s.at(col, row);
}

// Moves the cursor on over `cells` just written, to the start of the next
// row where they reach column 80; what is written next may join them.
void move_past(ScreenModel& s, int cells, Placed& placed) {
  if (s.column + cells <= ScreenModel::columns) {
    s.column += cells;
  } else {
    s.column = 1;
    model_line_feed(s);
    placed.wrapped_after = true;
  }
  s.open.after_column = s.column;
  s.open.after_row = s.row;
}

bool cursor_after_open(const ScreenModel& s) {
  return s.open.row != 0 && s.column == s.open.after_column && s.row == s.open.after_row;
}

}  // namespace

std::u32string model_cluster(const ScreenModel& s, const ScreenCell& cell) {
  if (cell.glyph == 0) return {};
  std::u32string text(1, cell.glyph);
  if (cell.clustered) text += s.clusters[latest_entry(s, number_of(s, cell))].rest;
  return text;
}

Placed model_put(ScreenModel& s, char32_t glyph, unsigned char attribute) {
  if (cursor_after_open(s)) {
    Grapheme& g = s.open.grapheme;
    const int was = g.width;
    if (grapheme_extend(g, glyph)) {
      ScreenCell& cell = s.at(s.open.column, s.open.row);
      add_to_cluster(s, cell, glyph);
      // grown to two cells, where the row has room for the second
      if (was == 1 && g.width == 2 && s.open.column < ScreenModel::columns && s.column == s.open.column + 1) {
        s.at(s.column, s.row) = {0, cell.attribute, 0};
        Placed placed{1, false, false};
        move_past(s, 1, placed);
        return placed;
      }
      if (was != g.width) g.width = was;  // the cell stays as wide as it is
      return {};
    }
  }
  Grapheme g = grapheme_start(glyph);
  if (g.width == 0) {
    // with the character before the cursor, or nothing at the top left
    if (ScreenCell* cell = cell_before_cursor(s)) add_to_cluster(s, *cell, glyph);
    return {};
  }
  Placed placed;
  if (g.width == 2 && s.column == ScreenModel::columns) {
    s.column = 1;
    model_line_feed(s);
    placed.wrapped_before = true;
    placed.cells = 1;
  }
  s.open = {g, s.column, s.row, 0, 0};
  s.at(s.column, s.row) = {glyph, attribute, 0};
  if (g.width == 2) s.at(s.column + 1, s.row) = {0, attribute, 0};
  placed.cells += g.width;
  move_past(s, g.width, placed);
  return placed;
}

void model_line_feed(ScreenModel& s) {
  if (s.row < ScreenModel::rows) {
    ++s.row;
    return;
  }
  std::copy(s.cells.begin() + ScreenModel::columns, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - ScreenModel::columns, s.cells.end(), ScreenCell{});
  // the clusters go up with their cells, the top row's off the screen
  std::erase_if(s.clusters, [](const ClusterRest& c) { return c.cell < ScreenModel::columns; });
  for (ClusterRest& c : s.clusters) c.cell -= ScreenModel::columns;
  ++s.scrolls;
  // the open cluster moves up with its row
  if (s.open.row != 0) {
    --s.open.row;
    --s.open.after_row;
  }
}

void model_carriage_return(ScreenModel& s) { s.column = 1; }

void model_backspace(ScreenModel& s) { s.column = std::max(1, s.column - 1); }

void model_tab(ScreenModel& s) { s.column = std::min(ScreenModel::columns, (s.column - 1) / 8 * 8 + 9); }

void model_reset(ScreenModel& screen) {
  screen.cells.fill(ScreenCell{});
  screen.column = screen.row = 1;
  screen.clusters.clear();
  screen.scrolls = 0;
  screen.open = {};
}

void model_clear(ScreenModel& s, unsigned char attribute) {
  s.cells.fill({U' ', attribute});
  s.clusters.clear();
  s.open = {};
  s.column = s.row = 1;
}

void model_goto(ScreenModel& s, int column, int row) {
  if (column < 1 || column > ScreenModel::columns || row < 1 || row > ScreenModel::rows) return;
  s.column = column;
  s.row = row;
}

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
