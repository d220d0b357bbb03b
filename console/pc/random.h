// The random generator as the games use it.
#pragma once

namespace servisy {

// The state becomes the low 16 bits of the seed.
void srand(unsigned seed);
// The next value, 0 to 32767.
int rand();

}  // namespace servisy
