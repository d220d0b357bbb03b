// PC text attributes shown as terminal SGR sequences. Pure.
#pragma once

#include <string>

namespace servisy {

// The attribute a colour value leaves: foreground bits and blink from the
// value, background bits from the old attribute.
unsigned char with_colour(unsigned char attribute, int colour);

// The SGR sequence that shows text in the attribute, or "" when it needs
// none. colours=false (NO_COLOR) keeps blink but drops every colour.
std::string sgr_for(unsigned char attribute, bool colours);

// Back to the terminal's own colours.
constexpr const char* sgr_reset = "\x1b[m";

}  // namespace servisy
