#include "services/karta.h"

#include "console/streams.h"

namespace servisy {

std::int16_t koloda[12];

std::int16_t karta() {
  // Every value is tried with the same chance, whatever is left of it; one
  // with no card left is simply tried again.
  for (;;) {
    int i = rand() % 10 + 2;
    if (koloda[i] != 0) {
      --koloda[i];
      return static_cast<std::int16_t>(i);
    }
  }
}

}  // namespace servisy
