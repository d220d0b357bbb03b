// Writes the width table of the Windows build (console/windows/widths.inc)
// from the C library's wcwidth in a UTF-8 locale, so that every platform
// gives a character the cells the terminals here give it:
//
//   g++ -std=c++20 -o /tmp/widths tools/widths/main.cpp && /tmp/widths > console/windows/widths.inc
//
// A test checks the table against the C library on every code point.
#include <clocale>
#include <cstdio>
#include <cwchar>

int main() {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) {
    std::fprintf(stderr, "widths: no C.UTF-8 locale\n");
    return 1;
  }
  std::printf("// Made by tools/widths from the C library's wcwidth: the code points\n"
              "// that take 0 or 2 cells, in ranges; every other one takes 1.\n");
  auto width = [](char32_t c) {
    int w = ::wcwidth(static_cast<wchar_t>(c));
    return w < 0 ? 1 : w;
  };
  char32_t first = 0;
  int run = width(0);
  for (char32_t c = 1; c <= 0x110000; ++c) {
    int w = c == 0x110000 ? -1 : width(c);
    if (w == run) continue;
    if (run != 1) std::printf("{0x%05X, 0x%05X, %d},\n", static_cast<unsigned>(first), static_cast<unsigned>(c - 1), run);
    first = c;
    run = w;
  }
  return 0;
}
