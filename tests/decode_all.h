// Every key in a run of bytes, decoded as the console reads them: the unit
// tables, the Windows key tests and the key fuzzer share this one loop, so
// that they agree on what "all at once" and "byte by byte" mean.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/pc/keys.h"

namespace servisy {

struct Decoded {
  std::vector<int> codes;
  // Every decode took bytes it had and gave at most two codes, and none
  // asked for more once the input had gone quiet.
  bool well_formed = true;
};

// The bytes all arrived at once, or one at a time each soon after the last;
// then the input goes quiet.
inline Decoded decode_all(std::string_view bytes, bool byte_by_byte, bool utf8, KeyForms forms = {}) {
  Decoded out;
  std::string held;
  auto drain = [&](bool quiet) {
    while (out.well_formed && !held.empty()) {
      KeyDecode d = decode_key(held, quiet, utf8, forms);
      if (d.need_more && !quiet) return;
      if (d.need_more || d.used == 0 || d.used > held.size() || d.count < 0 || d.count > 2) {
        out.well_formed = false;
        return;
      }
      for (int i = 0; i < d.count; ++i) out.codes.push_back(d.codes[i]);
      held.erase(0, d.used);
    }
  };
  if (byte_by_byte) {
    for (char c : bytes) {
      held += c;
      drain(false);
    }
  } else {
    held = bytes;
    drain(false);
  }
  drain(true);
  if (!held.empty()) out.well_formed = false;
  return out;
}

}  // namespace servisy
