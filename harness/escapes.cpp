/*
 * Scans terminal output for SGR sequences and renders bytes as readable text. sgr_length is the
 * recognizer behind the scanners: the steps over sequences in both directions, the tokens that
 * count_sgr judges by their neighbours, and the list of colour sequences. No state is kept between
 * calls, so a sequence cut off at the end of the input does not count as SGR.
 */
#include "escapes.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace harness {
namespace {

constexpr char esc = '\x1b';

// The cast makes bytes from 0x80 up printable even where char is signed, so UTF-8 text forms a
// single run.
bool printable(char c) { return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f; }

enum class Kind { text, sgr_set, sgr_reset, other };

// Escape sequences, controls and runs of printable characters.
std::vector<Kind> tokens(std::string_view s) {
  std::vector<Kind> out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (std::size_t n = sgr_length(s, i)) {
      // The 3 bytes taken off are ESC, '[' and 'm': "ESC[31m" has n = 5 and leaves "31".
      std::string_view params = s.substr(i + 2, n - 3);
      // Empty parameters are a reset too: "ESC[m" and "ESC[0;0m" reset, while "ESC[0;1m" sets.
      bool reset = params.find_first_not_of("0;") == std::string_view::npos;
      out.push_back(reset ? Kind::sgr_reset : Kind::sgr_set);
      i += n;
    } else if (s[i] == esc) {
      std::size_t j = i + 1;
      if (j < s.size() && s[j] == '[') {
        ++j;
        while (j < s.size() && s[j] >= 0x20 && s[j] <= 0x3f) ++j;
      }
      i = std::min(s.size(), j + 1);  // the final byte
      out.push_back(Kind::other);
    } else if (printable(s[i])) {
      while (i < s.size() && printable(s[i]) && s[i] != esc) ++i;
      out.push_back(Kind::text);
    } else {
      ++i;
      out.push_back(Kind::other);
    }
  }
  return out;
}

}  // namespace

std::size_t sgr_length(std::string_view s, std::size_t i) {
  if (i + 2 >= s.size() || s[i] != esc || s[i + 1] != '[') return 0;
  std::size_t j = i + 2;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == ';')) ++j;
  return j < s.size() && s[j] == 'm' ? j + 1 - i : 0;
}

// A candidate must end exactly at pos and be at most 32 bytes long. After each hit the search
// starts again from the new pos, so adjacent sequences are all passed.
std::size_t back_over_sgr(std::string_view s, std::size_t pos) {
  for (bool moved = true; moved;) {
    moved = false;
    for (std::size_t start = pos; start-- > 0 && pos - start <= 32;) {
      if (s[start] == esc && sgr_length(s, start) == pos - start) {
        pos = start;
        moved = true;
        break;
      }
    }
  }
  return pos;
}

std::size_t on_over_sgr(std::string_view s, std::size_t pos) {
  while (std::size_t n = sgr_length(s, pos)) pos += n;
  return pos;
}

SgrCount count_sgr(std::string_view bytes) {
  std::vector<Kind> t = tokens(bytes);
  SgrCount count;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == Kind::sgr_set) {
      ++count.total;
      // Only the direct neighbour counts: in two set sequences followed by text, the first is
      // stray.
      if (i + 1 >= t.size() || t[i + 1] != Kind::text) ++count.stray;
    } else if (t[i] == Kind::sgr_reset) {
      ++count.total;
      if (i == 0 || t[i - 1] != Kind::text) ++count.stray;
    }
  }
  return count;
}

std::string escaped(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    switch (c) {
      case esc: out += "\\e"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\a': out += "\\a"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += c;
        } else {
          char hex[8];
          // Without the cast a negative char would be sign-extended and print more than two
          // digits.
          std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
          out += hex;
        }
    }
  }
  return out;
}

std::string visible(std::string_view bytes, std::size_t keep_last) {
  // The cut is made in raw bytes, so the escaped result may be longer than keep_last.
  if (bytes.size() <= keep_last) return escaped(bytes);
  return "..." + escaped(bytes.substr(bytes.size() - keep_last));
}

std::string onlcr(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> colour_sgrs(std::string_view bytes) {
  std::vector<std::string> found;
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 1)) {
    std::size_t n = sgr_length(bytes, at);
    if (n == 0) continue;
    std::string_view params = bytes.substr(at + 2, n - 3);
    bool colour = false;
    for (std::size_t p = 0; p <= params.size();) {
      std::size_t semi = params.find(';', p);
      if (semi == std::string_view::npos) semi = params.size();
      std::string_view param = params.substr(p, semi - p);
      // sgr_length let only digits and ';' through, and at most five digits fit an int, so stoi
      // cannot throw.
      if (!param.empty() && param.size() < 6) {
        int v = std::stoi(std::string(param));
        colour = colour || (v >= 30 && v <= 49) || (v >= 90 && v <= 97) || (v >= 100 && v <= 107);
      }
      p = semi + 1;
    }
    if (colour) found.emplace_back(bytes.substr(at, n));
  }
  return found;
}

}  // namespace harness
