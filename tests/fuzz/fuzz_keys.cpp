// The key decoder must take every byte of any input exactly once, never ask
// for more after a quiet spell, and decode the same whether the bytes come
// all at once or one at a time: with its built-in forms alone, and with a
// terminal's own (rxvt's and the linux console's, and two of which one
// begins the other).
#include <cstdint>
#include <string>
#include <vector>

#include "console/pc/keys.h"
#include "tests/decode_all.h"

namespace {

const servisy::KeyForm terminal_forms[] = {
    {"\x1b[25~", servisy::pc_key::f1 + 2, servisy::key_shift},
    {"\x1b[3$", servisy::pc_key::del, servisy::key_shift},
    {"\x1b\t", servisy::pc_key::shift_tab},
    {"\x1b[11~", servisy::pc_key::f1},
    {"\x1b[11", servisy::pc_key::f1 + 1},
};

std::vector<int> decode(const std::string& input, bool byte_by_byte, bool utf8, servisy::KeyForms forms) {
  servisy::Decoded d = servisy::decode_all(input, byte_by_byte, utf8, forms);
  if (!d.well_formed) __builtin_trap();
  return d.codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  for (servisy::KeyForms forms : {servisy::KeyForms{}, servisy::KeyForms{terminal_forms}})
    for (bool utf8 : {false, true})
      if (decode(input, false, utf8, forms) != decode(input, true, utf8, forms)) __builtin_trap();
  return 0;
}
