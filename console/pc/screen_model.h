// The PC's text screen as the console keeps it: 80x25 cells, each a
// character and an attribute, and the cursor. Pure. Whatever a platform
// shows, the console moves this cursor the same way, so it knows where its
// text stands (and wraps it after column 80) on any screen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/pc/grapheme.h"

namespace servisy {

// A cell holds one character as a person sees it (a grapheme cluster: a
// letter and its marks, a flag, an emoji sequence). A wide one takes two
// cells: it stands in the left one, and the right one's glyph is 0.
struct ScreenCell {
  char32_t glyph : 21 = U' ';  // the cluster's first code point
  std::uint32_t attribute : 8 = 0x07;
  // the cluster has more code points: the model's `clusters` keeps them
  std::uint32_t clustered : 1 = 0;
};
// Each session writes its whole screen: 8 kB of its own.
static_assert(sizeof(ScreenCell) == 4);

// The code points after the first of the cluster in a cell (its number in
// the model's cells).
struct ClusterRest {
  int cell = 0;
  std::u32string rest;
  bool operator==(const ClusterRest&) const = default;
};

struct ScreenModel {
  static constexpr int columns = 80;
  static constexpr int rows = 25;
  std::array<ScreenCell, columns * rows> cells{};
  int column = 1;  // 1..80
  int row = 1;     // 1..25
  // The latest for a cell is its own; those of cells written over since are
  // dropped now and then.
  std::vector<ClusterRest> clusters;
  long scrolls = 0;  // how often the screen has scrolled up a row

  // The cluster written last, while the cursor stands right after it:
  // what is written next may belong to it (a flag's second half, a mark).
  struct Open {
    Grapheme grapheme;
    int column = 0, row = 0;              // its cell; row 0: none open
    int after_column = 0, after_row = 0;  // the cursor after it
  } open;

  ScreenCell& at(int col, int r) { return cells[static_cast<std::size_t>((r - 1) * columns + col - 1)]; }
  const ScreenCell& at(int col, int r) const {
    return cells[static_cast<std::size_t>((r - 1) * columns + col - 1)];
  }
};

// The screen as the PC starts it: blank, light grey on black, the cursor
// home. In place: a fresh model is 8 kB, too much for a temporary.
void model_reset(ScreenModel& screen);

// Where a character went: the cells the cursor moved on, and whether it
// went to the start of the next row first (a wide character that did not
// fit in column 80) or after (it filled column 80).
struct Placed {
  int cells = 0;
  bool wrapped_before = false;
  bool wrapped_after = false;
};
// Writes a code point at the cursor: one that belongs to the cluster just
// written joins its cell (and a flag's second half or VS16 may widen it to
// two cells); one that begins a cluster moves the cursor on by its width,
// but a zero-width one joins the cell before the cursor.
Placed model_put(ScreenModel& screen, char32_t glyph, unsigned char attribute);
// The code points of the cluster in a cell (empty for a wide one's right half).
std::u32string model_cluster(const ScreenModel& screen, const ScreenCell& cell);
// One row down in the same column; below row 25 the screen scrolls up.
void model_line_feed(ScreenModel& screen);
void model_carriage_return(ScreenModel& screen);
void model_backspace(ScreenModel& screen);  // stops at column 1
void model_tab(ScreenModel& screen);        // to the next multiple of 8, at most column 80
void model_clear(ScreenModel& screen, unsigned char attribute);
// Positions off the screen leave the cursor where it is.
void model_goto(ScreenModel& screen, int column, int row);
// The two ways of writing to the screen: console-direct text keeps the
// column at a line feed; standard-output text returns to column 1.
enum class Flow { console_direct, standard_output };

// One piece of text as the screen takes it.
struct TextStep {
  enum Kind { glyph, line_feed, carriage_return, backspace, tab, bell } kind;
  std::string_view bytes;      // a glyph's bytes: one, or a whole UTF-8 character
  bool wrapped = false;        // the glyph took the cursor past column 80
  bool wrapped_before = false; // the glyph, too wide for column 80, went to the next row first
};

// The characters the text is in: UTF-8, or a byte each in a character set
// whose bytes 0x80 to 0x9F are C1 controls (ISO 8859) or, where
// `c1_glyphs` has bit n, the character 0x80 + n (CP1251's letters, KOI8's
// box drawing).
struct Charset {
  bool utf8 = false;
  std::uint32_t c1_glyphs = 0;
  Charset(bool is_utf8 = false, std::uint32_t glyphs = 0) : utf8(is_utf8), c1_glyphs(glyphs) {}  // NOLINT: a bool is UTF-8 or not
};

// Writes text at the cursor in the attribute, telling `step` each piece in
// order after the model has taken it. Controls other than these five and
// C1 controls (0x80 to 0x9f as bytes where the character set has them, or
// U+0080 to U+009F) are dropped: some terminals obey them. Returns how many
// cells the text moved the cursor on: a glyph's width (a column left empty
// by a wide one's wrap counts), and a tab's whole stretch.
int model_write(ScreenModel& screen, std::string_view text, Flow flow, unsigned char attribute,
                 const Charset& charset, const std::function<void(const TextStep&)>& step);

// Steps back one cell, from column 1 to the end of the row above, and
// blanks it; true when it went up a row. At the top-left corner it stays.
bool model_rub_out(ScreenModel& screen, unsigned char attribute);

}  // namespace servisy
