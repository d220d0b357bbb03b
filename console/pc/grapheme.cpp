#include "console/pc/grapheme.h"

#include "console/pc/unicode.h"

namespace servisy {
namespace {

using B = GraphemeBreak;

// The state a code point leaves after it, given the state before.
void take(Grapheme& g, const CodePoint& p) {
  g.last = static_cast<unsigned char>(p.grapheme);
  g.odd_regional_indicators = p.grapheme == B::regional_indicator && !g.odd_regional_indicators;
  using E = Grapheme::Emoji;
  using C = Grapheme::Conjunct;
  if (p.pictographic) g.emoji = E::pictograph;
  else if (g.emoji == E::pictograph && p.grapheme == B::zwj) g.emoji = E::joiner;
  else if (!(g.emoji == E::pictograph && p.grapheme == B::extend)) g.emoji = E::none;
  if (p.conjunct == ConjunctBreak::consonant) g.conjunct = C::consonant;
  else if (g.conjunct != C::none && p.conjunct == ConjunctBreak::linker) g.conjunct = C::linked;
  else if (p.conjunct != ConjunctBreak::extend) g.conjunct = C::none;
}

// No break between the cluster so far and a code point with these
// properties: the rules GB3 to GB13, in their order.
bool joins(const Grapheme& g, const CodePoint& p) {
  const auto before = static_cast<B>(g.last), after = p.grapheme;
  if (before == B::cr && after == B::lf) return true;
  if (before == B::cr || before == B::lf || before == B::control) return false;
  if (after == B::cr || after == B::lf || after == B::control) return false;
  if (before == B::l && (after == B::l || after == B::v || after == B::lv || after == B::lvt)) return true;
  if ((before == B::lv || before == B::v) && (after == B::v || after == B::t)) return true;
  if ((before == B::lvt || before == B::t) && after == B::t) return true;
  if (after == B::extend || after == B::zwj || after == B::spacing_mark) return true;
  if (before == B::prepend) return true;
  if (g.conjunct == Grapheme::Conjunct::linked && p.conjunct == ConjunctBreak::consonant) return true;
  if (g.emoji == Grapheme::Emoji::joiner && p.pictographic) return true;
  return before == B::regional_indicator && after == B::regional_indicator && g.odd_regional_indicators;
}

}  // namespace

Grapheme grapheme_start(char32_t c) {
  Grapheme g;
  const CodePoint p = code_point_of(c);
  g.first = c;
  g.width = p.width;
  take(g, p);
  return g;
}

bool grapheme_extend(Grapheme& g, char32_t next) {
  const CodePoint p = code_point_of(next);
  if (!joins(g, p)) return false;
  // A cluster takes the cells of its first character, as terminals that
  // know clusters draw it, but for the two that become emoji: a flag (two
  // regional indicators) and a character that VS16 shows as an emoji.
  constexpr char32_t vs16 = 0xfe0f;
  const bool flag = p.grapheme == B::regional_indicator;
  const bool emoji_form = next == vs16 && code_point_of(g.first).emoji_variation;
  if (flag || emoji_form) g.width = 2;
  take(g, p);
  return true;
}

int glyph_width(char32_t c) { return code_point_of(c).width; }

}  // namespace servisy
