// Reading the bytes a terminal receives: escape sequences shown readably,
// where colour (SGR) sequences stand and whether each one is attached to
// visible text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

// The bytes in C-like notation (\e, \r, \n, \a, \\, \xNN for the rest
// outside printable ASCII), for messages and reports.
std::string escaped(std::string_view bytes);
// escaped() of the last keep_last bytes, with "..." in front if any were cut.
std::string visible(std::string_view bytes, std::size_t keep_last = 200);

// Text as a terminal with OPOST and ONLCR gets it from standard output:
// each "\n" arrives as "\r\n".
std::string onlcr(std::string_view text);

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

// Every SGR sequence that sets a colour: 30-39, 40-49, 90-97 or 100-107
// among its parameters.
std::vector<std::string> colour_sgrs(std::string_view bytes);

}  // namespace harness
