#include "console/sleep.h"

#include "console/web/page.h"

namespace servisy {

// Rounded up, so that the caller does not wake early and sleep again for a
// fraction of a millisecond.
void sleep_for(long long nanoseconds) { page_sleep_ms(static_cast<unsigned>((nanoseconds + 999999) / 1000000)); }

}  // namespace servisy
