/*
 * Finds a character's width by binary search over inclusive ranges, which must be sorted and not
 * overlap.
 */
#include "console/windows/widths.h"

#include <algorithm>
#include <iterator>

namespace servisy {
namespace {

struct WidthRange {
  char32_t first, last;
  int width;
};
constexpr WidthRange ranges[] = {
#include "console/windows/widths.inc"
};

}  // namespace

int table_width(char32_t c) {
  // Only the range before the first that starts past c can hold it.
  auto after = std::upper_bound(std::begin(ranges), std::end(ranges), c,
                                [](char32_t value, const WidthRange& r) { return value < r.first; });
  if (after == std::begin(ranges)) return 1;
  const WidthRange& r = *std::prev(after);
  return c <= r.last ? r.width : 1;
}

}  // namespace servisy
