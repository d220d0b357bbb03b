// How many cells of the screen a character takes, and which characters
// belong with the one before them, as terminals and the page show them.
// Pure, but for the platform's width table.
#pragma once

namespace servisy {

// 2 for East Asian wide characters and emoji, 0 for combining marks and
// other zero-width characters, 1 for the rest (also for what the table
// does not know).
int glyph_width(char32_t c);

// `next` goes with the character before it, whose last code point is
// `previous`, as one thing seen and erased: a mark or other zero-width
// character, an emoji's skin tone, or whatever follows a zero-width joiner.
bool joins_previous(char32_t previous, char32_t next);

}  // namespace servisy
