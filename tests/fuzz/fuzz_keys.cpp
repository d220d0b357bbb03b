// The key decoder must take every byte of any input exactly once, never ask
// for more after a quiet spell, and decode the same whether the bytes come
// all at once or one at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "console/keys.h"

namespace {

std::vector<int> decode(const std::string& input, bool byte_by_byte, bool utf8) {
  std::vector<int> codes;
  std::string held;
  auto drain = [&](bool quiet) {
    while (!held.empty()) {
      servisy::KeyDecode d = servisy::decode_key(held, quiet, utf8);
      if (d.need_more) {
        if (quiet) __builtin_trap();
        return;
      }
      if (d.used == 0 || d.used > held.size() || d.count < 0 || d.count > 2) __builtin_trap();
      for (int i = 0; i < d.count; ++i) codes.push_back(d.codes[i]);
      held.erase(0, d.used);
    }
  };
  if (byte_by_byte) {
    for (char c : input) {
      held += c;
      drain(false);
    }
  } else {
    held = input;
    drain(false);
  }
  drain(true);
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  for (bool utf8 : {false, true})
    if (decode(input, false, utf8) != decode(input, true, utf8)) __builtin_trap();
  return 0;
}
