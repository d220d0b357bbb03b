// The browser's calendar: its clock, and the browser's time zone.
#include <time.h>

#include "console/platform.h"

namespace servisy {

std::time_t calendar_now() { return ::time(nullptr); }

bool local_time(std::time_t t, std::tm& local) { return localtime_r(&t, &local) != nullptr; }

}  // namespace servisy
