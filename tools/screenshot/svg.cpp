/*
 * Turns a terminal screen into SVG text. capture copies the cells and the cursor once, and
 * render_svg works from that copy alone. It cuts each row into runs of cells with one style, after
 * style_of has reduced palette, reverse video and cursor to two final colours. Rectangles and
 * texts gather in separate strings joined at the end, because SVG paints in document order and a
 * background must not cover a letter reaching over from the next cell.
 */
#include "svg.h"

#include <array>
#include <cstdio>
#include <tuple>

namespace screenshot {
namespace {

// Geometry in whole pixels, so that every number in the file is an integer
// and prints the same everywhere.
constexpr int kCellWidth = 9;   // DejaVu Sans Mono at 15px is 9.03 wide
constexpr int kCellHeight = 18;
constexpr int kBaseline = 14;   // from the top of a row
constexpr int kPadding = 14;
constexpr int kFontSize = 15;
constexpr const char* kFonts = "DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace";

// The window's own colours: light grey on near-black, as a PC text screen.
constexpr const char* kDefaultForeground = "#d0d0d0";
constexpr const char* kDefaultBackground = "#0c0c0c";

// xterm's sixteen system colours (its XTerm-col.ad resources).
constexpr std::array<const char*, 16> kSystem = {
    "#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
    "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff",
};

// Each part must be 0 to 255: the buffer holds exactly the #, six digits and the terminating zero.
std::string hex(int r, int g, int b) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
  return text;
}

std::string resolve(const harness::Colour& colour, const char* fallback) {
  // Direct RGB colours are not kept by the harness; the default stands in.
  if (colour.is_default || colour.index < 0 || colour.index > 255) return fallback;
  return xterm_colour(colour.index);
}

struct Style {
  std::string fg;
  std::string bg;
  bool bold = false;
  bool blink = false;
  // Decides where a run ends. Colours are compared as resolved, so palette entries 15 and 231,
  // both #ffffff, can share a run.
  bool operator==(const Style& other) const {
    return std::tie(fg, bg, bold, blink) == std::tie(other.fg, other.bg, other.bold, other.blink);
  }
};

Style style_of(const harness::Cell& cell, bool under_cursor) {
  Style s{resolve(cell.fg, kDefaultForeground), resolve(cell.bg, kDefaultBackground), cell.bold, cell.blink};
  // Swapped after resolving, so that default colours reverse too: near-black letters on light
  // grey.
  if (cell.reverse) std::swap(s.fg, s.bg);
  if (under_cursor) {
    // A block cursor: the cell's own colours the other way round, steady.
    std::swap(s.fg, s.bg);
    if (s.bg == kDefaultBackground) s.bg = kDefaultForeground;
    s.blink = false;
  }
  return s;
}

std::string num(int n) { return std::to_string(n); }

}  // namespace

std::string xterm_colour(int index) {
  if (index >= 0 && index < 16) return kSystem[static_cast<std::size_t>(index)];
  if (index >= 16 && index < 232) {
    // The 6x6x6 cube: 0, then 95 + 40 steps.
    auto level = [](int v) { return v == 0 ? 0 : 55 + 40 * v; };
    // Index 208 gives i = 192, levels 5, 2 and 0, and so #ff8700.
    int i = index - 16;
    return hex(level(i / 36), level(i / 6 % 6), level(i % 6));
  }
  if (index >= 232 && index < 256) {
    // 24 greys, from #080808 at 232 to #eeeeee at 255.
    int v = 8 + 10 * (index - 232);
    return hex(v, v, v);
  }
  return kDefaultForeground;
}

// A single pass, so the & of a replacement is not escaped again. Going byte by byte leaves UTF-8
// whole, since the bytes of its longer sequences are all above 0x7f.
std::string xml_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

Picture capture(const harness::Terminal& screen, std::string title) {
  Picture p;
  p.title = std::move(title);
  // The terminal counts rows and columns from 1 and the cells are stored from 0; the cursor keeps
  // its 1-based position.
  p.cells.resize(static_cast<std::size_t>(p.rows));
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.cols; ++c) p.cells[static_cast<std::size_t>(r - 1)].push_back(screen.cell(r, c));
  p.cursor = screen.cursor();
  p.cursor_visible = screen.cursor_visible();
  return p;
}

std::string render_svg(const Picture& p) {
  // An 80x25 screen gives 748 by 478 pixels.
  const int width = p.cols * kCellWidth + 2 * kPadding;
  const int height = p.rows * kCellHeight + 2 * kPadding;
  std::string backgrounds;
  std::string texts;
  for (int r = 0; r < p.rows; ++r) {
    const auto& row = p.cells[static_cast<std::size_t>(r)];
    const int top = kPadding + r * kCellHeight;
    int start = 0;
    while (start < p.cols) {
      auto style_at = [&](int c) {
        // The cursor is matched here, cell by cell, so that its changed style splits the run it
        // stands in.
        bool cursor = p.cursor_visible && p.cursor.row == r + 1 && p.cursor.col == c + 1;
        return style_of(row[static_cast<std::size_t>(c)], cursor);
      };
      const Style style = style_at(start);
      // Starting one past start gives each run at least one cell, so the loop always moves on.
      int end = start + 1;
      while (end < p.cols && style_at(end) == style) ++end;

      // The rectangle under the whole picture already has the default colour.
      if (style.bg != kDefaultBackground)
        backgrounds += "<rect x=\"" + num(kPadding + start * kCellWidth) + "\" y=\"" + num(top) + "\" width=\"" +
                       num((end - start) * kCellWidth) + "\" height=\"" + num(kCellHeight) + "\" fill=\"" +
                       style.bg + "\"/>\n";

      // Blanks at either end draw nothing; the rest keeps its cells' places.
      int first = start;
      int last = end;
      while (first < last && row[static_cast<std::size_t>(first)].text == " ") ++first;
      while (last > first && row[static_cast<std::size_t>(last - 1)].text == " ") --last;
      // A run of nothing but blanks ends with first equal to last and leaves at most its
      // rectangle.
      if (first < last) {
        std::string text;
        for (int c = first; c < last; ++c) text += row[static_cast<std::size_t>(c)].text;
        // textLength holds the run to its cells whatever font the viewer picks: five characters of
        // one cell each take 45 pixels, even if the font's own advance is not 9.
        texts += "<text x=\"" + num(kPadding + first * kCellWidth) + "\" y=\"" + num(top + kBaseline) +
                 "\" textLength=\"" + num((last - first) * kCellWidth) + "\" fill=\"" + style.fg + "\"";
        if (style.bold) texts += " font-weight=\"bold\"";
        texts += ">";
        // Blink as xterm does it: shown, then hidden, about once a second.
        if (style.blink)
          texts += "<animate attributeName=\"opacity\" values=\"1;0\" calcMode=\"discrete\" dur=\"1.2s\" "
                   "repeatCount=\"indefinite\"/>";
        texts += xml_escape(text) + "</text>\n";
      }
      start = end;
    }
  }

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Without xml:space the blanks inside a run would collapse, and textLength would then spread the
  // remaining letters off their columns.
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
         "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" xml:space=\"preserve\">\n";
  svg += "<title>" + xml_escape(p.title) + "</title>\n";
  svg += "<rect width=\"" + num(width) + "\" height=\"" + num(height) + "\" rx=\"6\" fill=\"" +
         kDefaultBackground + "\"/>\n";
  svg += backgrounds;
  svg += "<g font-family=\"" + std::string(kFonts) + "\" font-size=\"" + num(kFontSize) + "\">\n";
  svg += texts;
  svg += "</g>\n</svg>\n";
  return svg;
}

}  // namespace screenshot
