// For running whole sessions inside one process (the fuzzer): delays that
// take no time, and a clock that stands still at a chosen moment.
#pragma once

#include <ctime>
#include <optional>

namespace servisy {

void set_instant_delays(bool instant);
void set_fixed_time(std::optional<std::time_t> t);

}  // namespace servisy
