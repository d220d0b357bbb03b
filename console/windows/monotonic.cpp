// The Windows twin's monotonic clock and Sleep.
#include <windows.h>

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

}  // namespace servisy
