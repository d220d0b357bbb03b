// The POSIX twin's characters, as the locale (LC_CTYPE from the
// environment) names them.
#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "console/platform.h"
#include "console/posix/terminal.h"

namespace servisy {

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
