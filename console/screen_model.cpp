#include "console/screen_model.h"

#include <algorithm>

namespace servisy {

bool model_put(ScreenModel& s, char32_t glyph, unsigned char attribute) {
  s.at(s.column, s.row) = {glyph, attribute};
  if (s.column < ScreenModel::columns) {
    ++s.column;
    return false;
  }
  s.column = 1;
  model_line_feed(s);
  return true;
}

void model_line_feed(ScreenModel& s) {
  if (s.row < ScreenModel::rows) {
    ++s.row;
    return;
  }
  std::copy(s.cells.begin() + ScreenModel::columns, s.cells.end(), s.cells.begin());
  std::fill(s.cells.end() - ScreenModel::columns, s.cells.end(), ScreenCell{});
}

void model_carriage_return(ScreenModel& s) { s.column = 1; }

void model_backspace(ScreenModel& s) { s.column = std::max(1, s.column - 1); }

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

}  // namespace servisy
