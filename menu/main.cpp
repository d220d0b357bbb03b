/*
 * Answers a recognised option and exits before run() takes the console.
 */
#include "menu/menu.h"
#include "menu/options.h"

int main(int argc, char** argv) {
  if (auto status = servisy::answer_options(argc, argv)) return *status;
  return servisy::run();
}
