// The console's one wait that is not for a key.
#pragma once

namespace servisy {

// Sends the output gathered so far, then returns after `milliseconds`.
void delay(unsigned milliseconds);

}  // namespace servisy
