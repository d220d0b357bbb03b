#include "console/pc/line_edit.h"

#include <algorithm>

#include "console/pc/grapheme.h"
#include "console/pc/utf8.h"

namespace servisy {
namespace {

// The code point of one typed character: an ASCII byte, or a whole UTF-8
// character; 0 for any other byte (of a character set of a byte each).
char32_t code_point(std::string_view character) {
  auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead < 0x80 ? lead : 0;
  return utf8_char_at(character) == character.size() ? utf8_decode(character) : 0;
}

// Whether `next` belongs to the character typed last, as one grapheme
// cluster (a letter and its marks, a flag, an emoji sequence).
bool belongs_to_last(const LineEdit& line, char32_t next) {
  if (line.typed.empty() || next == 0) return false;
  std::string_view bytes = line.typed.back().bytes;
  Grapheme cluster;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = std::max<std::size_t>(utf8_char_at(bytes.substr(i)), 1);
    char32_t c = code_point(bytes.substr(i, n));
    if (c == 0) return false;
    if (i == 0) cluster = grapheme_start(c);
    else grapheme_extend(cluster, c);
    i += n;
  }
  return grapheme_extend(cluster, next);
}

// What shows for a typed character: other control characters show as ^X,
// as a terminal's own echo shows them; a tab shows as itself.
std::string echo_of(std::string_view character) {
  auto c = static_cast<unsigned char>(character[0]);
  if (character.size() == 1 && c != '\t' && c < 0x20) return {'^', static_cast<char>(c ^ 0x40)};
  return std::string(character);
}

bool is_space(const LineEdit::Typed& t) { return t.bytes == " " || t.bytes == "\t"; }

// Takes the last `count` characters off the line; returns their cells.
int drop(LineEdit& line, std::size_t count) {
  int cells = 0;
  for (; count > 0 && !line.typed.empty(); --count) {
    cells += line.typed.back().cells;
    line.size -= line.typed.back().bytes.size();
    line.typed.pop_back();
  }
  return cells;
}

EditAction rub_out(LineEdit& line, std::size_t count) {
  return {EditStep::rub_out, "", drop(line, count)};
}

}  // namespace

EditAction edit_line(LineEdit& line, const EditKeys& keys, std::string_view character) {
  int c = static_cast<unsigned char>(character[0]);
  bool single = character.size() == 1;
  if (single && (c == '\r' || c == '\n')) return {EditStep::line_end, "", 0};
  if (single && c == keys.end_of_file) return {EditStep::end_of_file, "", 0};
  // Backspace erases whatever the terminal's erase character is: the PC's
  // key sends 8, most terminals' send 127.
  if (single && (c == keys.erase || c == 0x7f || c == 0x08)) return rub_out(line, 1);
  if (single && c == keys.kill) return rub_out(line, line.typed.size());
  if (single && c == keys.word_erase) {
    std::size_t n = line.typed.size(), count = 0;
    while (count < n && is_space(line.typed[n - 1 - count])) ++count;
    while (count < n && !is_space(line.typed[n - 1 - count])) ++count;
    return rub_out(line, count);
  }
  if (line.size + character.size() > line.capacity) return {};
  // A mark, a flag's second half, what follows a joiner: one character with
  // the one before, seen and erased together.
  if (belongs_to_last(line, code_point(character))) {
    line.typed.back().bytes += character;
    line.size += character.size();
    return {EditStep::echo, std::string(character), 0};
  }
  line.typed.push_back({std::string(character), 0});
  line.size += character.size();
  return {EditStep::echo, echo_of(character), 0};
}

std::string line_echo(const LineEdit& line) {
  std::string echo;
  for (const auto& t : line.typed) echo += echo_of(t.bytes);
  return echo;
}

std::string line_text(const LineEdit& line) {
  std::string text;
  text.reserve(line.size);
  for (const auto& t : line.typed) text += t.bytes;
  return text;
}

}  // namespace servisy
