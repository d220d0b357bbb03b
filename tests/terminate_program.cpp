// A program on the console that throws an exception nobody catches, with
// the cursor hidden and the terminal in key mode.
#include <stdexcept>

#include "console/console.h"

int main() {
  servisy::console_start();
  servisy::_setcursortype(0);
  servisy::cprintf("nobody catches what comes next");
  throw std::runtime_error("uncaught");
}
