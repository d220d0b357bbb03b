#include "console/sleep.h"

#include <ctime>

namespace servisy {

void sleep_for(long long nanoseconds) {
  timespec span{static_cast<time_t>(nanoseconds / 1000000000LL), static_cast<long>(nanoseconds % 1000000000LL)};
  nanosleep(&span, nullptr);  // a signal cuts it short: the caller sleeps again
}

}  // namespace servisy
