#include "console/line_edit.h"

#include "console/glyph_width.h"
#include "console/utf8.h"

namespace servisy {
namespace {

// The code point of a whole UTF-8 character of two bytes or more; 0 for
// anything else (a byte a key).
char32_t code_point(std::string_view character) {
  return character.size() > 1 && utf8_char_at(character) == character.size() ? utf8_decode(character) : 0;
}

// The last code point of what was typed as one character.
char32_t last_code_point(std::string_view bytes) {
  std::size_t start = bytes.size();
  while (start > 0 && is_continuation(static_cast<unsigned char>(bytes[start - 1]))) --start;
  if (start == 0) return 0;
  --start;
  return code_point(bytes.substr(start));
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
  // A mark, a skin tone, what follows a joiner: one character with the one
  // before, seen and erased together.
  char32_t next = code_point(character);
  if (next != 0 && !line.typed.empty() && joins_previous(last_code_point(line.typed.back().bytes), next)) {
    line.typed.back().bytes += character;
    line.size += character.size();
    return {EditStep::echo, std::string(character), 0};
  }
  line.typed.push_back({std::string(character), 0});
  line.size += character.size();
  // Other control characters join the line and show as ^X, as a terminal's
  // own echo shows them; a tab shows as itself.
  if (single && c != '\t' && c < 0x20) {
    return {EditStep::echo, std::string{'^', static_cast<char>(c ^ 0x40)}, 0};
  }
  return {EditStep::echo, std::string(character), 0};
}

std::string line_text(const LineEdit& line) {
  std::string text;
  text.reserve(line.size);
  for (const auto& t : line.typed) text += t.bytes;
  return text;
}

}  // namespace servisy
