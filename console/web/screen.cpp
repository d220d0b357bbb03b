// The browser's screen: the console's model of the PC screen is the whole
// of it. No bytes: at every wait the page gets the cells to draw.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/platform.h"
#include "console/web/page.h"

namespace servisy {

namespace {

// The page reads each cell as three 32-bit words: the glyph, the attribute
// and where the rest of its cluster stands in the clusters' rest.
struct PageCell {
  char32_t glyph;
  std::uint32_t attribute;
  std::uint32_t rest;
};
static_assert(sizeof(PageCell) == 12);

}  // namespace

// The page draws the cells.
ScreenFacts screen_facts() {
  ScreenFacts facts;
  facts.kind = ScreenKind::cells;
  return facts;
}

bool screen_present(std::string_view, const ScreenShown& shown) {
  // the clusters' rest, one after another, for the page to read in place
  static std::array<PageCell, ScreenModel::columns * ScreenModel::rows> cells;
  static std::u32string rest;
  rest.clear();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const ScreenCell& cell = shown.model.cells[i];
    cells[i] = {cell.glyph, cell.attribute, 0};
    if (!cell.clustered) continue;
    cells[i].rest = static_cast<std::uint32_t>(rest.size() + 1);
    rest += model_cluster(shown.model, cell).substr(1);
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
