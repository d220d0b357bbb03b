// The browser's monotonic clock and the page's own sleep.
#include <time.h>

#include "console/platform.h"
#include "console/web/page.h"

namespace servisy {

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Rounded up, so that the caller does not wake early and sleep again for a
// fraction of a millisecond.
void sleep_for(long long nanoseconds) { page_sleep_ms(static_cast<unsigned>((nanoseconds + 999999) / 1000000)); }

}  // namespace servisy
