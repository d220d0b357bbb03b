// Where one character as a person sees it ends and the next begins (an
// extended grapheme cluster, Unicode's UAX #29: a letter and its marks, a
// flag, an emoji sequence joined by ZWJ, a Hangul syllable of jamo, an
// Indic conjunct) and how many cells it takes. Pure.
#pragma once

namespace servisy {

// The cluster so far, as far as what may follow it is concerned.
struct Grapheme {
  char32_t first = 0;
  int width = 1;  // cells
  unsigned char last = 0;  // the GraphemeBreak of the last code point
  bool odd_regional_indicators = false;  // a flag's first half stands last
  // a pictograph, then marks, then perhaps a joiner: another pictograph joins
  enum class Emoji : unsigned char { none, pictograph, joiner } emoji = Emoji::none;
  // a consonant, then marks and a linker: another consonant joins
  enum class Conjunct : unsigned char { none, consonant, linked } conjunct = Conjunct::none;
};

// A cluster that begins with `c`.
Grapheme grapheme_start(char32_t c);

// Whether `next` belongs to the cluster, as no break between them; if it
// does, the cluster now ends with it (and may have grown wider: a flag's
// second half, VS16 after an emoji).
bool grapheme_extend(Grapheme& cluster, char32_t next);

// The cells a code point takes on its own: 2 for wide characters and
// emoji, 0 for marks and other characters that join the one before.
int glyph_width(char32_t c);

}  // namespace servisy
