// The Windows twin's time: the monotonic clock, Sleep, and the local time of
// the system's time zone.
#include <windows.h>

#include <ctime>

#include "console/platform.h"

namespace servisy {

long long monotonic_ns() {
  static const long long frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // in two steps, so that a long uptime does not overflow
  return now.QuadPart / frequency * 1000000000LL + now.QuadPart % frequency * 1000000000LL / frequency;
}

// Rounded up, so that the caller does not wake early and sleep again for a
// fraction of a millisecond.
void sleep_for(long long nanoseconds) { Sleep(static_cast<DWORD>((nanoseconds + 999999) / 1000000)); }

bool local_time(std::time_t t, std::tm& local) { return localtime_s(&local, &t) == 0; }

}  // namespace servisy
