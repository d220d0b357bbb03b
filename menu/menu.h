#pragma once

namespace servisy {

// The greeting and the menu loop, until the user picks entry 5.
void menu();

// One whole run: takes the console, runs the menu until entry 5 or the end
// of input (or of the output), and gives the console back. The exit
// status: 0, or 1 when the input or the output failed.
int run();

}  // namespace servisy
