// A whole session in scripted mode, inside this process: the input is the
// fuzzer's bytes, the output goes nowhere, delays take no time and the calendar
// stands still (still_clock.cpp, the clocks' twin). Any
// input must end the session without a crash or a leak.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "menu/menu.h"

namespace {

bool prepare() {
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  close(null);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool prepared = prepare();
  (void)prepared;
  int input = memfd_create("session", 0);
  if (input < 0 || write(input, data, size) != static_cast<ssize_t>(size)) __builtin_trap();
  lseek(input, 0, SEEK_SET);
  dup2(input, STDIN_FILENO);
  close(input);
  servisy::run();
  return 0;
}
