/*
 * Finds the first argument it knows, prints its text and reports whether the write succeeded;
 * without one it prints nothing and returns nullopt.
 */
#include "menu/options.h"

#include <cstdio>
#include <cstring>

namespace servisy {

std::optional<int> answer_options(int argc, const char* const* argv) {
  const char* text = nullptr;
  // The first match ends the scan: `--version --help` prints only the version.
  for (int i = 1; i < argc && !text; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      text =
          "Usage: servisy [--help | --version]\n"
          "Greets you by name and offers a menu of four small entertainments: a number\n"
          "to guess, the card game of 21, a countdown joke and a calculator of the cost\n"
          "of Internet traffic. It plays in a terminal of 80x25 and reads its keys from\n"
          "a pipe as well; any other argument is ignored.\n"
          "\n"
          "The manual: man 6 servisy\n";
    } else if (std::strcmp(argv[i], "--version") == 0) {
      text = "servisy " SERVISY_VERSION "\n";
    }
  }
  if (!text) return std::nullopt;
  // a closed or full output is a failure, as for any program that prints
  bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  // Even 0 is an engaged optional, so main exits instead of starting the game.
  return written ? 0 : 1;
}

}  // namespace servisy
