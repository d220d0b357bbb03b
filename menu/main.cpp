#include "menu/menu.h"

int main() {
  servisy::run();
  return 0;
}
