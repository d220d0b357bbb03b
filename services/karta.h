// The 36-card deck of the game of 21: only values, four cards of each of
// 2, 3, 4, 6, 7, 8, 9, 10 and 11.
#pragma once

#include <cstdint>

namespace servisy {

// koloda[v]: cards of value v left in the deck; entries 0, 1 and 5 stay 0.
extern std::int16_t koloda[12];

// Deals one card: its value, 2 to 11, taken out of koloda.
std::int16_t karta();

}  // namespace servisy
