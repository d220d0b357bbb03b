// The browser's time: its monotonic clock, the page's own sleep, and the
// browser's time zone.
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

bool local_time(std::time_t t, std::tm& local) { return localtime_r(&t, &local) != nullptr; }

}  // namespace servisy
