// The POSIX twin's calendar: the system's clock, and the local time of the
// TZ and zoneinfo.
#include <time.h>

#include "console/platform.h"

namespace servisy {

std::time_t calendar_now() { return ::time(nullptr); }

bool local_time(std::time_t t, std::tm& local) {
  tzset();  // localtime_r need not read TZ itself
  return localtime_r(&t, &local) != nullptr;
}

}  // namespace servisy
