// What the browser's console hands the page and asks of it: the screen at
// every wait, the keys typed, the end of the program. The page's side is
// Module.page, given to the module by web/page.js.
#pragma once

#include <cstddef>
#include <string_view>

namespace servisy {

// Draws the screen: 80x25 cells (three words each: the glyph, the
// attribute, and where the rest of its cluster starts in `rest`, from 1, or
// 0), the clusters' rest (each ended by 0), the cursor, the bells rung
// since the last call, and whether the keys typed now go to a line read.
void page_show(const void* cells, std::u32string_view rest, int column, int row, bool cursor_visible, int bells,
               bool line_read);
// Moves typed bytes into buffer (up to room); how many it moved.
std::size_t page_take_keys(char* buffer, std::size_t room);
// Waits until a key is typed (true) or timeout_ms pass (false; -1: no limit).
bool page_wait_keys(int timeout_ms);
// Sleeps on a clock that a tab in the background does not slow.
void page_sleep_ms(unsigned milliseconds);
void page_ended();

}  // namespace servisy
