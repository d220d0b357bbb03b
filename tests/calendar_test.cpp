// The calendar time the date line shows: the C library's local time, in
// the PC's ctime form, past 2038.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "console/calendar.h"
#include "harness/generator_model.h"

namespace servisy {
namespace {

TEST(DateLine, FollowsLocalTimeAndOutlives2038) {
  setenv("TZ", "UTC", 1);
  tzset();
  std::time_t epoch = 0, after_2038 = std::time_t{1} << 31, start = model::kBaseTime;
  EXPECT_STREQ(servisy::ctime(&epoch), "Thu Jan 01 00:00:00 1970\n");
  EXPECT_STREQ(servisy::ctime(&after_2038), "Tue Jan 19 03:14:08 2038\n");
  EXPECT_STREQ(servisy::ctime(&start), "Tue Dec 22 10:00:00 2026\n");
  setenv("TZ", "Europe/Moscow", 1);
  tzset();
  EXPECT_STREQ(servisy::ctime(&start), "Tue Dec 22 13:00:00 2026\n");
}

}  // namespace
}  // namespace servisy
