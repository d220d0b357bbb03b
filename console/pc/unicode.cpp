#include "console/pc/unicode.h"

#include <algorithm>
#include <iterator>

namespace servisy {
namespace {

constexpr std::uint32_t table[] = {
#include "console/pc/unicode_ranges.inc"
};

}  // namespace

std::uint32_t pack_properties(const CodePoint& p) {
  return static_cast<std::uint32_t>(p.width) | static_cast<std::uint32_t>(p.grapheme) << 2 |
         static_cast<std::uint32_t>(p.pictographic) << 6 | static_cast<std::uint32_t>(p.conjunct) << 7 |
         static_cast<std::uint32_t>(p.emoji_variation) << 9;
}

CodePoint code_point_of(char32_t c) {
  if (c > 0x10ffff) return {};
  // the last run that starts at or before c
  const std::uint32_t key = static_cast<std::uint32_t>(c) << 10 | 0x3ff;
  const std::uint32_t entry = *std::prev(std::upper_bound(std::begin(table), std::end(table), key));
  return {static_cast<int>(entry & 3), static_cast<GraphemeBreak>(entry >> 2 & 15), (entry >> 6 & 1) != 0,
          static_cast<ConjunctBreak>(entry >> 7 & 3), (entry >> 9 & 1) != 0};
}

}  // namespace servisy
