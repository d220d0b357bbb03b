#include "console/console.h"
#include "menu/menu.h"

int main() {
  servisy::console_start();
  try {
    servisy::menu();
  } catch (const servisy::session_over&) {
    // end of input, or nobody reads the output: end as entry 5 does
  }
  servisy::console_end();
  return 0;
}
