#include "console/pc/attr.h"

namespace servisy {
namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey)
// to the terminal's (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int ansi_of[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void add(std::string& s, int param) {
  s += s.empty() ? "\x1b[" : ";";
  s += std::to_string(param);
}

}  // namespace

unsigned char with_colour(unsigned char attribute, int colour) {
  return static_cast<unsigned char>((attribute & 0x70) | (colour & 0x8f));
}

std::string sgr_for(unsigned char attribute, bool colours) {
  std::string s;
  if (colours) {
    int fg = attribute & 0x0f;
    // Background 0 (black) is left to the terminal's own background, so the
    // text sits on the same ground as everything else in the window; and
    // the PC's light grey on it is the terminal's own text colour, readable
    // on a light background as on a dark one.
    int bg = (attribute >> 4) & 0x07;
    if (fg != 7 || bg != 0) add(s, fg < 8 ? 30 + ansi_of[fg] : 90 + ansi_of[fg - 8]);
    if (bg != 0) add(s, 40 + ansi_of[bg]);
  }
  if (attribute & 0x80) add(s, 5);
  if (!s.empty()) s += 'm';
  return s;
}

}  // namespace servisy
