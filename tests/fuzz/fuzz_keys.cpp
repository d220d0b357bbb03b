// The key decoder must take every byte of any input exactly once, never ask
// for more after a quiet spell, and decode the same whether the bytes come
// all at once or one at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "console/keys.h"

namespace {

std::vector<int> decode(const std::string& input, bool byte_by_byte) {
  std::vector<int> codes;
  std::string held;
  auto drain = [&](int quiet) {
    while (!held.empty()) {
      servisy::KeyDecode d = servisy::decode_key(held, quiet);
      if (d.need_more) {
        if (quiet >= servisy::esc_wait_ms) __builtin_trap();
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
      drain(0);
    }
  } else {
    held = input;
    drain(0);
  }
  drain(servisy::esc_wait_ms);
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  if (decode(input, false) != decode(input, true)) __builtin_trap();
  return 0;
}
