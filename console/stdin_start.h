// The start of standard input's state, for the console's own start.
#pragma once

namespace servisy {

// Fresh state: an empty buffer; takes the terminal's editing characters.
void stdin_start();

}  // namespace servisy
