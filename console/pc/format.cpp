/*
 * Formats into a stack buffer, then again into the string itself when 1024 characters or more
 * result.
 */
#include "console/pc/format.h"

#include <cstdio>

namespace servisy {

std::string format_text(const char* format, va_list args) {
  char text[1024];
  va_list again;
  // The first pass uses up args; a second needs this copy.
  va_copy(again, args);
  int n = std::vsnprintf(text, sizeof text, format, args);
  std::string out;
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
    out.assign(text, static_cast<std::size_t>(n));
  } else if (n >= 0) {
    // The extra byte takes vsnprintf's terminating zero, dropped below.
    out.assign(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, again);
    out.pop_back();
  }
  va_end(again);
  return out;
}

}  // namespace servisy
