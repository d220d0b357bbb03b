#pragma once

namespace servisy {

// The greeting and the menu loop, until the user picks entry 5.
void menu();

}  // namespace servisy
