// The POSIX twin's time: the monotonic clock, nanosleep, and the local time
// of the TZ and zoneinfo.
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

bool local_time(std::time_t t, std::tm& local) {
  tzset();  // localtime_r need not read TZ itself
  return localtime_r(&t, &local) != nullptr;
}

}  // namespace servisy
