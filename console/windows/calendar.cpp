// The Windows twin's calendar: the system's clock, and the local time of
// its time zone.
#include <ctime>

#include "console/platform.h"

namespace servisy {

std::time_t calendar_now() { return std::time(nullptr); }

bool local_time(std::time_t t, std::tm& local) { return localtime_s(&local, &t) == 0; }

}  // namespace servisy
