// The clock and the delay for whole sessions inside the fuzzer: the clock
// stands still at one moment, so every run is the same, and a delay only
// sends the output, so thousands of sessions fit in a minute.
#include "console/calendar.h"
#include "console/pc/date.h"
#include "console/delay.h"
#include "console/screen.h"

namespace servisy {

std::time_t time(std::time_t* store) {
  std::time_t now = 1797933600;  // 2026-12-22 10:00:00 UTC
  if (store) *store = now;
  return now;
}

const char* ctime(const std::time_t* t) {
  static std::array<char, 26> text;
  std::tm utc{};
  gmtime_r(t, &utc);
  text = format_ctime(utc);
  return text.data();
}

void delay(unsigned) { flush_output(); }

}  // namespace servisy
