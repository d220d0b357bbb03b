// The platform's clocks for whole sessions inside the fuzzer: the calendar
// stands still at one moment in UTC, so every run is the same, and a sleep
// moves the monotonic clock on without waiting, so that thousands of
// sessions fit in a minute.
#include <time.h>

#include "console/platform.h"
#include "harness/generator_model.h"

namespace servisy {
namespace {
long long still_ns = 0;
}

long long monotonic_ns() { return still_ns; }

void sleep_for(long long nanoseconds) { still_ns += nanoseconds; }

std::time_t calendar_now() { return model::kBaseTime; }  // the tests' moment

bool local_time(std::time_t t, std::tm& local) { return gmtime_r(&t, &local) != nullptr; }

}  // namespace servisy
