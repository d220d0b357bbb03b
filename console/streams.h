// Standard input and output, the clock and the random generator, as the menu
// and the services use them.
#pragma once

#include "console/calendar.h"
#include "console/pc/random.h"
#include "console/stdin.h"
#include "console/stdout.h"
