// The POSIX screen: standard output, a terminal's screen or a pipe or file,
// shown from the bytes the console writes.
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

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

// The locale's character set (LC_CTYPE from the environment) is UTF-8, or
// the locale says nothing (it is not installed, or is the plain C one):
// then what is valid UTF-8 is read as UTF-8, as nearly every terminal now
// sends it, and any other byte stays a character of its own. A locale that
// names another character set keeps a byte a character.
bool text_is_utf8() {
  // Pipes both ways: the bytes go through as they are, whatever the set.
  if (!keyboard_is_interactive() && !output_is_terminal()) return true;
  // unset, LANG=C, or a locale the machine lacks: cron, ssh, containers
  if (!std::setlocale(LC_CTYPE, "")) return true;
  const char* set = nl_langinfo(CODESET);
  if (!set) return true;
  if (std::strcmp(set, "UTF-8") == 0 || std::strcmp(set, "utf8") == 0) return true;
  return std::strcmp(set, "ANSI_X3.4-1968") == 0;
}

// The locale's own word on each byte of 0x80 to 0x9F (text_is_utf8 has set
// LC_CTYPE from the environment).
std::uint32_t c1_glyphs() {
  std::uint32_t glyphs = 0;
  for (int n = 0; n < 32; ++n) {
    char byte = static_cast<char>(0x80 + n);
    std::mbstate_t state{};
    wchar_t wide = 0;
    if (std::mbrtowc(&wide, &byte, 1, &state) == 1 && !std::iswcntrl(static_cast<wint_t>(wide))) glyphs |= 1u << n;
  }
  return glyphs;
}

}  // namespace servisy
