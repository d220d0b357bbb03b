// A program on the console that throws what nobody catches (a runtime
// error, or with "bad_alloc" an allocation that failed), with the cursor
// hidden and the terminal in key mode. With "own_handler" it handles
// SIGUSR1 itself (SA_SIGINFO, as a fuzzer's timer does) before the console
// starts, and raises it: its own handler ends it with status 7.
#include <signal.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>

#include "console/console.h"

namespace {

void own_handler(int, siginfo_t*, void*) { _exit(7); }

}  // namespace

int main(int argc, char** argv) {
  const bool own = argc > 1 && std::string(argv[1]) == "own_handler";
  if (own) {
    struct sigaction sa{};
    sa.sa_sigaction = own_handler;
    sa.sa_flags = SA_SIGINFO;
    sigaction(SIGUSR1, &sa, nullptr);
  }
  servisy::console_start();
  if (own) raise(SIGUSR1);
  servisy::_setcursortype(0);
  servisy::cprintf("nobody catches what comes next");
  if (argc > 1 && std::string(argv[1]) == "bad_alloc") throw std::bad_alloc();
  throw std::runtime_error("uncaught");
}
