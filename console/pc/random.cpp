/*
 * Advances one state, shared by all callers, by a linear congruence.
 */
#include <cstdint>

#include "console/pc/random.h"

namespace servisy {
namespace {
std::uint32_t state = 1;
}

void srand(unsigned seed) { state = seed & 0xffffu; }

int rand() {
  state = state * 22695477u + 1u;
  // Seed 1 steps to 22695478, returning 346.
  return static_cast<int>((state >> 16) & 0x7fffu);
}

}  // namespace servisy
