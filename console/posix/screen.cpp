// The POSIX screen: standard output, a terminal's screen or a pipe or file,
// shown from the bytes the console writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "console/platform.h"
#include "console/posix/terminal.h"

namespace servisy {
namespace {

bool same_file(int a, int b) {
  struct stat sa{}, sb{};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

// Looks at standard output, its width, TERM and NO_COLOR.
ScreenFacts screen_facts() {
  ScreenFacts facts;
  facts.errors_alongside = same_file(STDOUT_FILENO, STDERR_FILENO);
  if (!output_is_terminal()) return facts;
  const char* term = std::getenv("TERM");
  bool escapes = term && *term && std::strcmp(term, "dumb") != 0;
  facts.kind = escapes ? ScreenKind::escape_terminal : ScreenKind::plain_terminal;
  const char* no_colour = std::getenv("NO_COLOR");
  facts.colours = escapes && !(no_colour && *no_colour);
  // A narrower terminal wraps by itself; an unknown width counts as 80.
  int width = terminal_columns();
  facts.wraps = width == 0 || width >= ScreenModel::columns;
  return facts;
}

bool screen_present(std::string_view bytes, const ScreenShown&) { return terminal_write(bytes); }

}  // namespace servisy
