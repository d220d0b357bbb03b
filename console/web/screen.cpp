// The browser's screen: the console's model of the PC screen is the whole
// of it. No bytes: at every wait the page gets the cells to draw.
#include <cstddef>
#include <cwchar>

#include "console/platform.h"
#include "console/web/page.h"

namespace servisy {

// The page reads each cell as three 32-bit words: the glyph, the attribute
// and the mark.
static_assert(sizeof(ScreenCell) == 12 && offsetof(ScreenCell, attribute) == 4 && offsetof(ScreenCell, mark) == 8);

// The page draws the cells.
ScreenFacts screen_facts() {
  ScreenFacts facts;
  facts.terminal = true;
  facts.bytes = false;
  return facts;
}

bool screen_present(std::string_view, const ScreenShown& shown) {
  page_show(shown.model.cells.data(), shown.model.column, shown.model.row, shown.cursor_visible, shown.bells);
  return true;
}

// The page's keys and cells are Unicode.
bool text_is_utf8() { return true; }
std::uint32_t c1_glyphs() { return 0; }

int character_width(char32_t c) { return ::wcwidth(static_cast<wchar_t>(c)); }

}  // namespace servisy
