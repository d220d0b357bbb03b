/*
 * Runs one whole session; run()'s result becomes the process exit status.
 */
#include "menu/menu.h"

int main() { return servisy::run(); }
