#include "console/delay.h"

#include "console/key_reads.h"
#include "console/screen.h"
#include "console/platform.h"

namespace servisy {

void delay(unsigned milliseconds) {
  flush_output();
  // Against the monotonic clock, so that a signal that cuts the sleep short
  // only makes it resume for the time left.
  long long end = monotonic_ns() + milliseconds * 1000000LL;
  for (;;) {
    long long left = end - monotonic_ns();
    if (left <= 0) break;
    sleep_for(left);
  }
  after_delay();
}

}  // namespace servisy
