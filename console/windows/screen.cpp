// The Windows console's screen: the console's cells written into the
// console's own, as the PC's text screen is memory of characters and
// attributes. Every Windows console takes these calls (an old one, Windows
// Terminal, wine's), whatever escape sequences it knows; a pipe or a file
// gets the bytes, as on any platform.
#include <windows.h>

#include <array>
#include <cstdlib>

#include "console/platform.h"
#include "console/windows/terminal.h"

namespace servisy {
namespace {

bool plain = false;  // NO_COLOR: light grey on black throughout

// The screen last presented, drawn again by the blink.
OutputTaken drawn_on;
ScreenModel drawn;
SHORT drawn_from = 0;  // rows of the screen above the console's buffer (see view_shift)
bool blinking = false;      // some of it blinks
bool blink_lit = true;      // blinking text shows now
bool blink_started = false;  // the blink's thread runs
// Half the PC's blink, as the page shows it.
constexpr DWORD blink_half_ms = 535;

// A cell as the console holds it: the PC's attribute is the console's own
// (blue 1, green 2, red 4, bright 8, the background above), but for blink,
// which it has not: blinking text is drawn and blanked in turn. A wide
// character's two cells are marked as its halves; one beyond U+FFFF does
// not fit a cell and shows as U+FFFD.
CHAR_INFO console_cell(const ScreenCell& cell, const ScreenCell* left, const ScreenCell* right) {
  CHAR_INFO out{};
  WORD attribute = plain ? 0x07 : static_cast<WORD>(cell.attribute & 0x7f);
  if ((cell.attribute & 0x80) && !blink_lit) {
    out.Char.UnicodeChar = L' ';
    out.Attributes = attribute;
    return out;
  }
  char32_t glyph = cell.glyph;
  if (glyph == 0 && left) {  // the right half of a wide character
    glyph = left->glyph;
    attribute |= COMMON_LVB_TRAILING_BYTE;
  } else if (glyph != 0 && right && right->glyph == 0) {
    attribute |= COMMON_LVB_LEADING_BYTE;
  }
  out.Char.UnicodeChar = glyph > 0xffff ? L'\xfffd' : glyph < 0x20 ? L' ' : static_cast<WCHAR>(glyph);
  out.Attributes = attribute;
  return out;
}

// Draws the screen's rows from `from` on (0-based) at the top of the screen's place.
bool draw_cells(const OutputTaken& out, const ScreenModel& model, SHORT from) {
  static std::array<CHAR_INFO, ScreenModel::columns * ScreenModel::rows> cells;
  for (int r = 1; r <= ScreenModel::rows; ++r)
    for (int c = 1; c <= ScreenModel::columns; ++c)
      cells[static_cast<std::size_t>((r - 1) * ScreenModel::columns + c - 1)] =
          console_cell(model.at(c, r), c > 1 ? &model.at(c - 1, r) : nullptr,
                       c < ScreenModel::columns ? &model.at(c + 1, r) : nullptr);
  SMALL_RECT region{out.origin.X, out.origin.Y, static_cast<SHORT>(out.origin.X + ScreenModel::columns - 1),
                    static_cast<SHORT>(out.origin.Y + ScreenModel::rows - 1 - from)};
  return WriteConsoleOutputW(out.handle, cells.data(), {ScreenModel::columns, ScreenModel::rows}, {0, from}, &region);
}

// The blink's own thread: while the console is the program's, blinking
// text is drawn and blanked in turn.
DWORD WINAPI blink(void*) {
  for (;;) {
    Sleep(blink_half_ms);
    ConsoleHeld held;
    if (!console_is_ours()) return 0;
    blink_lit = !blink_lit;
    if (blinking) draw_cells(drawn_on, drawn, drawn_from);
  }
}

// A window shorter than the screen is moved to the cursor's row, as a
// terminal scrolls to it (not every console moves it for the cursor).
void keep_in_sight(HANDLE handle, SHORT row) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(handle, &info)) return;
  const SMALL_RECT window = info.srWindow;
  if (row >= window.Top && row <= window.Bottom) return;
  const SHORT height = static_cast<SHORT>(window.Bottom - window.Top + 1);
  const SHORT top = row > window.Bottom ? static_cast<SHORT>(row - height + 1) : row;
  const SMALL_RECT moved{window.Left, top, window.Right, static_cast<SHORT>(top + height - 1)};
  SetConsoleWindowInfo(handle, TRUE, &moved);
}

// A console whose buffer ends above the cursor's row (a window of fewer
// rows, as wine's console in a short terminal has it) shows the screen
// from a row further down, as a terminal scrolls: how many rows.
SHORT view_shift(const OutputTaken& out, int cursor_row) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(out.handle, &info)) return 0;
  const int below = out.origin.Y + cursor_row - info.dwSize.Y;
  return static_cast<SHORT>(below > 0 ? below : 0);
}

bool show_cells(const OutputTaken& out, const ScreenShown& shown) {
  drawn_on = out;
  drawn_from = view_shift(out, shown.model.row);
  drawn = shown.model;
  blinking = false;
  for (const ScreenCell& cell : drawn.cells) blinking = blinking || (cell.attribute & 0x80);
  if (blinking && !blink_started) {
    HANDLE thread = CreateThread(nullptr, 0, blink, nullptr, 0, nullptr);
    blink_started = thread != nullptr;
    if (thread) CloseHandle(thread);
  }
  if (!draw_cells(out, drawn, drawn_from)) return false;
  CONSOLE_CURSOR_INFO cursor{};
  if (GetConsoleCursorInfo(out.handle, &cursor)) {
    cursor.bVisible = shown.cursor_visible;
    SetConsoleCursorInfo(out.handle, &cursor);
  }
  const COORD at{static_cast<SHORT>(out.origin.X + shown.model.column - 1),
                 static_cast<SHORT>(out.origin.Y + shown.model.row - 1 - drawn_from)};
  SetConsoleCursorPosition(out.handle, at);
  keep_in_sight(out.handle, at.Y);
  return true;
}

// The PC's bell: a short tone for each rung, as the page plays it, at most
// three at a time (a paste of bells would ring long).
void ring(int bells) {
  for (int i = 0; i < bells && i < 3; ++i) Beep(750, 100);
}

}  // namespace

ScreenFacts screen_facts() {
  const char* no_colour = std::getenv("NO_COLOR");
  plain = no_colour && *no_colour;
  ScreenFacts facts;
  // The cells are the whole of it, as on the PC.
  if (output_taken().console) facts.kind = ScreenKind::cells;
  return facts;
}

bool screen_present(std::string_view bytes, const ScreenShown& shown) {
  OutputTaken out = output_taken();
  if (!out.console) return stream_write(bytes);
  {
    ConsoleHeld held;
    if (console_is_ours() && !show_cells(out, shown)) {
      note_output_failure();
      return false;
    }
  }
  ring(shown.bells);
  return true;
}

// Keys come as UTF-16 and the cells are UTF-16; a pipe's bytes are taken
// as UTF-8.
bool text_is_utf8() { return true; }
std::uint32_t c1_glyphs() { return 0; }

}  // namespace servisy
