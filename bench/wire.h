// Reading the bytes a terminal receives: where colour (SGR) sequences stand
// and whether each one is attached to visible text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// Length of the SGR sequence ("ESC [ params m") that starts at s[i], or 0.
std::size_t sgr_length(std::string_view s, std::size_t i);
// pos moved back over the SGR sequences that end right before it.
std::size_t back_over_sgr(std::string_view s, std::size_t pos);
// pos moved on over the SGR sequences that start at it.
std::size_t on_over_sgr(std::string_view s, std::size_t pos);

struct SgrCount {
  int total = 0;
  // Colour sequences not attached to visible text: one that sets a colour
  // but is not directly followed by a printable character, or a reset not
  // directly preceded by one (a line end wrapped in colour, say).
  int stray = 0;
};
SgrCount count_sgr(std::string_view bytes);

// The bytes in C-like notation (\e, \r, \n, \a, \xNN), for the report.
std::string escaped(std::string_view bytes);

// Text as a terminal with OPOST and ONLCR gets it from standard output:
// each "\n" arrives as "\r\n".
std::string onlcr(std::string_view text);

}  // namespace bench
