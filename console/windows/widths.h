// The cells a character takes, from a table made of the C library's own
// (tools/widths), for a platform whose C library has none. Pure.
#pragma once

namespace servisy {

int table_width(char32_t c);

}  // namespace servisy
