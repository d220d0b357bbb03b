/*
 * Formats a calendar time as fixed-width text, reads the clock, and sleeps after sending pending
 * output. Two file-wide settings alter this: with a fixed time set, time() returns it instead of
 * the system clock, and with instant delays on, delay() still sends the output but does not sleep.
 */
#include "console/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/hooks.h"
#include "console/screen.h"
#include "console/sleep.h"
#include "console/streams.h"

namespace servisy {

std::array<char, 26> format_ctime(const std::tm& t) {
  static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The remainders keep an out-of-range field from indexing outside the name tables: a tm_wday of
  // -1 gives (-1 + 7) % 7 = 6, "Sat".
  std::snprintf(text, sizeof text, "%.3s %.3s %02d %02d:%02d:%02d %4d\n",
                days[(t.tm_wday % 7 + 7) % 7], months[(t.tm_mon % 12 + 12) % 12], t.tm_mday % 100,
                t.tm_hour % 100, t.tm_min % 100, t.tm_sec % 100, (t.tm_year + 1900) % 10000);
  // The line is 25 characters with its newline; the zeroed 26th stays as the terminator.
  std::array<char, 26> out{};
  std::memcpy(out.data(), text, out.size() - 1);
  return out;
}

namespace {
bool instant_delays = false;
std::optional<std::time_t> fixed_time;
}  // namespace

void set_instant_delays(bool instant) { instant_delays = instant; }
void set_fixed_time(std::optional<std::time_t> t) { fixed_time = t; }

std::time_t time(std::time_t* store) {
  std::time_t now = fixed_time ? *fixed_time : std::time(nullptr);
  if (store) *store = now;
  return now;
}

const char* ctime(const std::time_t* t) {
  // Shared between calls: the next successful one overwrites the text returned earlier.
  static std::array<char, 26> text;
  std::tm local{};
  if (!localtime_r(t, &local)) return "??? ??? ?? ??:??:?? ????\n";
  text = format_ctime(local);
  return text.data();
}

void delay(unsigned milliseconds) {
  flush_output();
  if (instant_delays) return;
  // Against the monotonic clock, so that a signal that cuts the sleep short
  // only makes it resume for the time left.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long end = now.tv_sec * 1000000000LL + now.tv_nsec + milliseconds * 1000000LL;
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long left = end - (now.tv_sec * 1000000000LL + now.tv_nsec);
    if (left <= 0) return;
    sleep_for(left);
  }
}

}  // namespace servisy
