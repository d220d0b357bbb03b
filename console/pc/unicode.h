// What the Unicode Character Database says of a code point, as far as the
// screen and the line discipline care: the same table on every platform,
// whatever the C library's locale. Pure.
#pragma once

#include <cstdint>

namespace servisy {

// The grapheme cluster break property (Unicode's UAX #29).
enum class GraphemeBreak : unsigned char {
  other, cr, lf, control, extend, zwj, regional_indicator, prepend, spacing_mark, l, v, t, lv, lvt,
};

// The Indic conjunct break property: a consonant, a linker (virama) and a
// consonant after it make one cluster.
enum class ConjunctBreak : unsigned char { none, linker, consonant, extend };

struct CodePoint {
  int width = 1;  // cells: 0, 1 or 2
  GraphemeBreak grapheme = GraphemeBreak::other;
  bool pictographic = false;    // Extended_Pictographic
  ConjunctBreak conjunct = ConjunctBreak::none;
  bool emoji_variation = false;  // VS16 after it asks for the emoji form
};

CodePoint code_point_of(char32_t c);

// The ten bits of a code point's properties in the table.
std::uint32_t pack_properties(const CodePoint& p);

}  // namespace servisy
