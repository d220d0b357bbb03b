// The one wait that is not for a key: a platform sleeps its own way (the
// browser must give the page its events back meanwhile).
#pragma once

namespace servisy {

// Sleeps about `nanoseconds` (> 0); may wake early, the caller checks the
// monotonic clock and sleeps again for the rest.
void sleep_for(long long nanoseconds);

}  // namespace servisy
