// The key forms of the terminal the program runs on, where its platform
// can tell them: the POSIX twin sets them at its start from the terminal's
// own description; elsewhere there are none, and the decoder's built-in
// forms serve alone.
#pragma once

#include <vector>

#include "console/pc/keys.h"

namespace servisy {

void set_key_forms(std::vector<KeyForm> forms);
KeyForms key_forms();

}  // namespace servisy
