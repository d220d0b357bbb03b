// Standard input's line buffer, shared by every reader of standard input.
#pragma once

namespace servisy {

// Fresh state: an empty buffer; takes the terminal's editing characters.
void stdin_start();

}  // namespace servisy
