#include "console/delay.h"

#include <time.h>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/sleep.h"

namespace servisy {

void delay(unsigned milliseconds) {
  flush_output();
  // Against the monotonic clock, so that a signal that cuts the sleep short
  // only makes it resume for the time left.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long end = now.tv_sec * 1000000000LL + now.tv_nsec + milliseconds * 1000000LL;
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long left = end - (now.tv_sec * 1000000000LL + now.tv_nsec);
    if (left <= 0) break;
    sleep_for(left);
  }
  bound_waiting_keys();
}

}  // namespace servisy
