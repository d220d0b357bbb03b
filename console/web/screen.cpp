// The browser's screen: the console's model of the PC screen is the whole
// of it. No bytes: at every wait the page gets the cells to draw.
#include <cstddef>
#include <string>

#include "console/platform.h"
#include "console/web/page.h"

namespace servisy {

// The page reads each cell as three 32-bit words: the glyph, the attribute
// and where the rest of its cluster stands.
static_assert(sizeof(ScreenCell) == 12 && offsetof(ScreenCell, attribute) == 4 && offsetof(ScreenCell, cluster) == 8);

// The page draws the cells.
ScreenFacts screen_facts() {
  ScreenFacts facts;
  facts.kind = ScreenKind::cells;
  return facts;
}

bool screen_present(std::string_view, const ScreenShown& shown) {
  // the clusters' rest, one after another, for the page to read in place
  static decltype(shown.model.cells) cells;
  static std::u32string rest;
  rest.clear();
  cells = shown.model.cells;
  for (ScreenCell& cell : cells) {
    if (cell.cluster == 0) continue;
    std::u32string_view more = shown.model.clusters[cell.cluster - 1];
    cell.cluster = static_cast<std::uint32_t>(rest.size() + 1);
    rest += more;
    rest += U'\0';
  }
  page_show(cells.data(), rest, shown.model.column, shown.model.row, shown.cursor_visible, shown.bells,
            shown.line_read);
  return true;
}

// The page's keys and cells are Unicode.
bool text_is_utf8() { return true; }
std::uint32_t c1_glyphs() { return 0; }

}  // namespace servisy
