/*
 * Turns the platform's character widths into cell counts and joining decisions.
 */
#include "console/glyph_width.h"

#include "console/platform.h"

namespace servisy {

int glyph_width(char32_t c) {
  int w = character_width(c);
  return w < 0 ? 1 : w;
}

bool joins_previous(char32_t previous, char32_t next) {
  constexpr char32_t zero_width_joiner = 0x200d;
  const bool skin_tone = next >= 0x1f3fb && next <= 0x1f3ff;
  // Below 0x80 a zero width does not count, so a control character joins only after a joiner.
  return previous == zero_width_joiner || skin_tone || (next >= 0x80 && glyph_width(next) == 0);
}

}  // namespace servisy
