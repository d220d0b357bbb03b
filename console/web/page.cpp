#include "console/web/page.h"

#include <emscripten.h>

// The page reads the cells straight from the module's memory, during the
// call: nothing of it is kept.
EM_JS(void, js_show, (const void* cells, const char32_t* rest, int rest_length, int column, int row, int cursor, int bells,
                     int line_read), {
  Module["page"].show(HEAPU32.subarray(cells >> 2, (cells >> 2) + 80 * 25 * 3),
                      HEAPU32.subarray(rest >> 2, (rest >> 2) + rest_length), column, row, cursor != 0, bells,
                      line_read != 0);
});
EM_JS(int, js_take_keys, (char* buffer, int room), {
  return Module["page"].takeKeys(HEAPU8.subarray(buffer, buffer + room));
});
// Asyncify unwinds the program here and rewinds it when the promise settles.
EM_ASYNC_JS(int, js_wait_keys, (int timeout_ms), {
  return await Module["page"].waitKeys(timeout_ms) ? 1 : 0;
});
EM_ASYNC_JS(void, js_sleep, (unsigned milliseconds), {
  await Module["page"].sleep(milliseconds);
});
EM_JS(void, js_ended, (), { Module["page"].ended(); });

namespace servisy {

void page_show(const void* cells, std::u32string_view rest, int column, int row, bool cursor_visible, int bells,
               bool line_read) {
  js_show(cells, rest.data(), static_cast<int>(rest.size()), column, row, cursor_visible ? 1 : 0, bells,
          line_read ? 1 : 0);
}

std::size_t page_take_keys(char* buffer, std::size_t room) {
  return static_cast<std::size_t>(js_take_keys(buffer, static_cast<int>(room)));
}

bool page_wait_keys(int timeout_ms) { return js_wait_keys(timeout_ms) != 0; }

void page_sleep_ms(unsigned milliseconds) { js_sleep(milliseconds); }

void page_ended() { js_ended(); }

}  // namespace servisy
