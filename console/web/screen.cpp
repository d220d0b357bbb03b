// The browser's screen: the console's model of the PC screen is the whole
// of it. No bytes: at every wait the page gets the cells to draw.
#include "console/screen.h"

#include <cstddef>

#include "console/attr.h"
#include "console/screen_model.h"
#include "console/terminal.h"
#include "console/utf8.h"
#include "console/web/page.h"

namespace servisy {
namespace {

// The page reads each cell as three 32-bit words: the glyph, the attribute
// and the mark.
static_assert(sizeof(ScreenCell) == 12 && offsetof(ScreenCell, attribute) == 4 && offsetof(ScreenCell, mark) == 8);

unsigned char attribute = 0x07;  // light grey on black, as the PC starts
ScreenModel model;
bool cursor_visible = true;
int bells = 0;  // rung since the page last drew
bool utf8 = true;

// Standard-output text carries no colour of its own: light grey, as a
// terminal shows it in its own colours.
int put_text(std::string_view text, Flow flow) {
  unsigned char shown = flow == Flow::console_direct ? attribute : 0x07;
  return model_write(model, text, flow, shown, utf8, [](const TextStep& step) {
    if (step.kind == TextStep::bell) ++bells;
  });
}

void show() {
  page_show(model.cells.data(), model.column, model.row, cursor_visible, bells);
  bells = 0;
}

}  // namespace

void screen_start() {
  attribute = 0x07;
  model = ScreenModel{};
  cursor_visible = true;
  bells = 0;
  utf8 = text_is_utf8(terminal_is_utf8());
}

void put_console(std::string_view text) { put_text(text, Flow::console_direct); }

void put_stdout(std::string_view text) { put_text(text, Flow::standard_output); }

int put_echo(std::string_view text) { return put_text(text, Flow::standard_output); }

void put_rub_out(int cells) {
  for (; cells > 0; --cells) model_rub_out(model, 0x07);
}

void put_clear() { model_clear(model, attribute); }

void put_goto(int column, int row) { model_goto(model, column, row); }

void put_cursor(bool visible) { cursor_visible = visible; }

void set_colour(int colour) { attribute = with_colour(attribute, colour); }

void send_full_blocks() {}

void flush_output() { show(); }

void flush_output_quietly() { show(); }

std::string_view screen_release_bytes() { return {}; }

std::string_view screen_resume_bytes() { return {}; }

}  // namespace servisy
