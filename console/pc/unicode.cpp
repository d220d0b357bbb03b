#include "console/pc/unicode.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace servisy {
namespace {

constexpr std::uint32_t table[] = {
#include "console/pc/unicode_ranges.inc"
};

// The entry of the last run that starts at or before c.
constexpr std::uint32_t entry_of(char32_t c) {
  const std::uint32_t key = static_cast<std::uint32_t>(c) << 10 | 0x3ff;
  return *std::prev(std::upper_bound(std::begin(table), std::end(table), key));
}

// ASCII is most of what is written: its entries at hand, not searched for
// through the whole table (which each glyph of a tick would find cold).
constexpr auto ascii_entries = [] {
  std::array<std::uint32_t, 0x80> entries{};
  for (char32_t c = 0; c < 0x80; ++c) entries[c] = entry_of(c);
  return entries;
}();

}  // namespace

std::uint32_t pack_properties(const CodePoint& p) {
  return static_cast<std::uint32_t>(p.width) | static_cast<std::uint32_t>(p.grapheme) << 2 |
         static_cast<std::uint32_t>(p.pictographic) << 6 | static_cast<std::uint32_t>(p.conjunct) << 7 |
         static_cast<std::uint32_t>(p.emoji_variation) << 9;
}

CodePoint code_point_of(char32_t c) {
  if (c > 0x10ffff) return {};
  const std::uint32_t entry = c < ascii_entries.size() ? ascii_entries[c] : entry_of(c);
  return {static_cast<int>(entry & 3), static_cast<GraphemeBreak>(entry >> 2 & 15), (entry >> 6 & 1) != 0,
          static_cast<ConjunctBreak>(entry >> 7 & 3), (entry >> 9 & 1) != 0};
}

}  // namespace servisy
