/*
 * Both calls put their text on the shared screen, then let a pipe or file have its full blocks.
 */
#include "console/stdout.h"

#include <cstdarg>
#include <string>

#include "console/pc/format.h"
#include "console/screen.h"

namespace servisy {

int printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text(format, args);
  va_end(args);
  put_stdout(text);
  send_full_blocks();
  // Counts bytes, not the cells the text took.
  return static_cast<int>(text.size());
}

int puts(const char* text) {
  put_stdout(text);
  put_stdout("\n");
  send_full_blocks();
  return 1;
}

}  // namespace servisy
