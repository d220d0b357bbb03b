// The four entertainments of the menu. Each runs its dialogue to its own
// closing key and returns.
#pragma once

namespace servisy {

void Ugadai();  // guess the number
void Dvad();    // the game of 21
void Chasi();   // the countdown joke
void Inter();   // the Internet cost calculator

}  // namespace servisy
