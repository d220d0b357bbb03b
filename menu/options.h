// The command line: --help and --version are answered on standard output
// without touching the terminal; any other argument is ignored, as the
// program always has.
#pragma once

#include <optional>

namespace servisy {

// The exit status, when an argument asked for an answer instead of a game.
std::optional<int> answer_options(int argc, const char* const* argv);

}  // namespace servisy
