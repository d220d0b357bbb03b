// A terminal screen drawn as SVG. Pure: the same cells give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "pty_terminal.h"

namespace screenshot {

// What the screen held at one moment, row by row from the top.
struct Picture {
  int rows = harness::Terminal::kRows;
  int cols = harness::Terminal::kCols;
  std::vector<std::vector<harness::Cell>> cells;  // [row][col], 0-based
  harness::Pos cursor{1, 1};                      // 1-based
  bool cursor_visible = true;
  std::string title;
};

// Reads every cell, the cursor and its visibility off the screen.
Picture capture(const harness::Terminal& screen, std::string title);

// "#rrggbb" of a palette index as xterm shows it.
std::string xterm_colour(int index);

std::string xml_escape(const std::string& text);

std::string render_svg(const Picture& picture);

}  // namespace screenshot
