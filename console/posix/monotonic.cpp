// The POSIX twin's monotonic clock and nanosleep.
#include <time.h>

#include "console/platform.h"

namespace servisy {

long long monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

void sleep_for(long long nanoseconds) {
  timespec span{static_cast<time_t>(nanoseconds / 1000000000LL), static_cast<long>(nanoseconds % 1000000000LL)};
  nanosleep(&span, nullptr);  // a signal cuts it short: the caller sleeps again
}

}  // namespace servisy
