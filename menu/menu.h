#pragma once

namespace servisy {

// The greeting and the menu loop, until the user picks entry 5.
void menu();

// One whole run: takes the console, runs the menu until entry 5 or the end
// of input (or of the output), and gives the console back.
void run();

}  // namespace servisy
