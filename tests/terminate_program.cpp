// A program on the console that throws what nobody catches (a runtime
// error, or with "bad_alloc" an allocation that failed), with the cursor
// hidden and the terminal in key mode.
#include <new>
#include <stdexcept>
#include <string>

#include "console/console.h"

int main(int argc, char** argv) {
  servisy::console_start();
  servisy::_setcursortype(0);
  servisy::cprintf("nobody catches what comes next");
  if (argc > 1 && std::string(argv[1]) == "bad_alloc") throw std::bad_alloc();
  throw std::runtime_error("uncaught");
}
