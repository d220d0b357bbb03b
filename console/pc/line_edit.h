// The line discipline of a line read from the keyboard: what each typed
// character does to the line, and what shows for it. Pure: the caller reads
// the characters, echoes what it is told and rubs out what it is told.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace servisy {

// The terminal's editing characters; -1 where one is switched off.
struct EditKeys {
  int erase = 0x7f;
  int word_erase = 0x17;  // Ctrl-W
  int kill = 0x15;        // Ctrl-U
  int end_of_file = 0x04; // Ctrl-D
};

struct LineEdit {
  struct Typed {
    // one character as the user sees it: a byte, or whole UTF-8 sequences
    // (a letter and its marks, an emoji and its skin tone or joined ones)
    std::string bytes;
    int cells = 0;  // how far its echo moved the cursor (the caller adds each echo's)
  };
  std::size_t capacity = 511;  // bytes the line may hold, its end not counted
  std::vector<Typed> typed;
  std::size_t size = 0;  // bytes held
};

enum class EditStep {
  echo,         // the character joined the line: show `echo`, then add its cells
  rub_out,      // characters left the line: rub out `cells` cells
  line_end,     // Enter: the line is complete
  end_of_file,  // the end-of-file character: the line so far, without an end
  ignored,      // nothing changes (the line is full)
};

struct EditAction {
  EditStep step = EditStep::ignored;
  std::string echo;
  int cells = 0;
};

// One typed character (never empty).
EditAction edit_line(LineEdit& line, const EditKeys& keys, std::string_view character);

// The characters of the line, as they will be read.
std::string line_text(const LineEdit& line);
// The line as its echo shows it.
std::string line_echo(const LineEdit& line);

}  // namespace servisy
