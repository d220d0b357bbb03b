// Standard input: one line buffer of 512 bytes shared by every reader, so a
// character one reader leaves is met by the next, whichever it is.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/scan.h"
#include "console/streams.h"
#include "console/terminal.h"

namespace servisy {
namespace {

char line[512];
std::size_t head = 0, tail = 0;

// The next piece of standard input: a line with its end, or as much of a
// longer one as fits. False at the end of input.
bool fill() {
  head = tail = 0;
  for (;;) {
    std::string_view bytes = input_bytes();
    if (!bytes.empty()) {
      std::size_t n = 0;
      while (n < bytes.size() && tail < sizeof line) {
        char c = bytes[n++];
        // typed ahead while the keyboard was read key by key: Enter is 13
        if (c == '\r' && keyboard_is_terminal()) c = '\n';
        line[tail++] = c;
        if (c == '\n') break;
      }
      take_input(n);
      return true;
    }
    if (read_input(Reading::line, -1) == Fill::ended) return false;
  }
}

int peek() {
  if (head == tail && !fill()) return EOF;
  return static_cast<unsigned char>(line[head]);
}

}  // namespace

void stdin_start() { head = tail = 0; }

int getchar() {
  int c = peek();
  if (c == EOF) throw session_over{};
  ++head;
  return c;
}

void gets(std::span<char> buffer) {
  std::size_t n = 0;
  for (int c = peek(); c != EOF; c = peek()) {
    ++head;
    if (c == '\n') break;
    if (n + 1 < buffer.size()) buffer[n++] = static_cast<char>(c);
  }
  if (!buffer.empty()) buffer[n] = '\0';
}

int scanf(const char* format, float* value) {
  if (std::strcmp(format, "%f") != 0) return 0;  // the one conversion it knows
  int c = peek();
  for (; c != EOF && is_blank(c); c = peek()) ++head;
  if (c == EOF) throw session_over{};
  NumberScan number(NumberScan::real);
  for (; c != EOF && number.take(c); c = peek()) ++head;
  auto v = number.real_value();
  if (!v) return 0;
  *value = *v;
  return 1;
}

}  // namespace servisy
