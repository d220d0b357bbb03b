// The bytes each kind of screen gets for the console's writes, from the
// model of the PC screen: a table of cases each.
#include <gtest/gtest.h>

#include <string>

#include "console/pc/terminal_bytes.h"

namespace servisy {
namespace {

// In these facts the second value tells whether colours are sent. The third tells whether a wrap
// after column 80 is written out: true makes the wrap bytes part of the output, false leaves the
// wrap to the terminal. The pipe and the cells keep the defaults.
constexpr ScreenFacts pipe{ScreenKind::pipe};
constexpr ScreenFacts dumb{ScreenKind::plain_terminal, false, true};
constexpr ScreenFacts xterm{ScreenKind::escape_terminal, true, true};
constexpr ScreenFacts no_colour{ScreenKind::escape_terminal, false, true};
constexpr ScreenFacts narrow{ScreenKind::escape_terminal, true, false};  // wraps by itself
constexpr ScreenFacts cells{ScreenKind::cells};
const Charset utf8{true};

// `text` goes in; `bytes` and `moved` are what must come out. `moved` counts cells passed going
// forward, so "ab" followed by a backspace and a carriage return still gives 2.
struct TextCase {
  const char* what;
  ScreenFacts facts;
  Flow flow;
  unsigned char attribute;
  std::string text, bytes;
  int moved;
};

// Fills a row exactly from column 1, so one character more lands in the next row and the wrap's
// bytes, if any, stand just before it.
const std::string row_of_80(80, 'x');

TEST(TerminalBytes, ShowEachWriteAsItsScreenTakesIt) {
  const Flow direct = Flow::console_direct, out = Flow::standard_output;
  // An attribute such as 0x9e splits into foreground 14 (93), background 1 (44) and the top bit,
  // blink (5). A literal is cut in two, as in "\x1b" "D", where the next character is a hex digit,
  // which the escape would otherwise swallow.
  const TextCase cases[] = {
      {"a pipe gets the text as written", pipe, direct, 0x0a, "a\x1b[2J\tb\n", "a\x1b[2J\tb\n", 9},
      {"coloured console text", xterm, direct, 0x0a, "Hi", "\x1b[92mHi\x1b[m", 2},
      {"the colour stops before a line feed, which is an Index", xterm, direct, 0x02, "a\nb",
       "\x1b[32ma\x1b[m\x1b" "D\x1b[32mb\x1b[m", 2},
      {"light grey on black is the terminal's own", xterm, direct, 0x07, "a", "a", 1},
      {"a background, and blink", xterm, direct, 0x9e, "a", "\x1b[93;44;5ma\x1b[m", 1},
      {"no colours: blink stays", no_colour, direct, 0x9e, "a", "\x1b[5ma\x1b[m", 1},
      {"standard output has no colour and its own line end", xterm, out, 0x0a, "a\nb", "a\nb", 2},
      {"an Esc typed in is not obeyed", xterm, out, 0x07, "a\x1b[2Jb", "a[2Jb", 5},
      {"C1 controls go too", xterm, out, 0x07, "a\xc2\x9b" "2Jb", "a2Jb", 4},
      {"the PC's tab stops", xterm, out, 0x07, "ab\tc", "ab\x1b[9Gc", 9},
      {"a plain terminal's tab", dumb, out, 0x07, "ab\tc", "ab\tc", 9},
      {"a plain terminal gets no colour and a line feed", dumb, direct, 0x0a, "a\nb", "a\nb", 2},
      {"the console wraps after column 80", xterm, out, 0x07, row_of_80 + "y", row_of_80 + "\r\x1b" "Dy", 81},
      {"a plain terminal's wrap is CR LF", dumb, out, 0x07, row_of_80 + "y", row_of_80 + "\r\ny", 81},
      {"a narrower terminal wraps by itself", narrow, out, 0x07, row_of_80 + "y", row_of_80 + "y", 81},
      {"a wide character that does not fit wraps first", xterm, out, 0x07, std::string(79, 'x') + "\xe4\xb8\xad",
       std::string(79, 'x') + "\r\x1b" "D\xe4\xb8\xad", 82},
      {"bells, carriage returns and backspaces", xterm, out, 0x07, "ab\b\r\a", "ab\b\r\a", 2},
      {"cells get no bytes", cells, direct, 0x0a, "a\nb", "", 2},
  };
  for (const TextCase& c : cases) {
    // A new model for each case: tabs and wraps depend on the column, so a cursor left over from
    // the case before would change the bytes.
    ScreenModel model;
    std::string bytes;
    TextShown shown = text_bytes(bytes, model, c.text, c.flow, c.attribute, utf8, c.facts);
    EXPECT_EQ(bytes, c.bytes) << c.what;
    // For "ab", a tab and "c" this is 9: two letters, six cells to column 9, one letter. A wide
    // character at column 80 counts the cell it skips: 79 + 1 + 2 = 82.
    EXPECT_EQ(shown.moved, c.moved) << c.what;
  }
}

// The count must not depend on bytes being sent: the cells get none and still report both bells.
TEST(TerminalBytes, CountTheBellsOnEveryScreen) {
  for (ScreenFacts facts : {pipe, dumb, xterm, cells}) {
    ScreenModel model;
    std::string bytes;
    EXPECT_EQ(text_bytes(bytes, model, "\aa\a", Flow::console_direct, 0x07, utf8, facts).bells, 2);
  }
}

// `cells` is how many cells to take back from the end of `before`, and `echo_left` is the text
// that remains after that.
struct RubOutCase {
  const char* what;
  ScreenFacts facts;
  std::string before;  // written from column 3 of row 2, the echo's start
  int cells;
  std::string echo_left, bytes;
};

TEST(TerminalBytes, RubOutTheEchoOrWriteItAgain) {
  const RubOutCase cases[] = {
      {"a pipe", pipe, "ab", 1, "a", "\b \b"},
      {"a plain terminal, twice", dumb, "ab", 2, "", "\b \b\b \b"},
      {"an escape terminal writes what is left again and clears the rest", xterm, "ab", 1, "a",
       "\x1b[2;3Ha\x1b" "7\x1b[K\x1b" "8"},
      {"nothing to rub out", xterm, "ab", 0, "ab", ""},
      {"a narrower terminal wraps by itself: back one cell", narrow, std::string(78, 'x'), 1,
       std::string(77, 'x'), "\b \b"},
  };
  for (const RubOutCase& c : cases) {
    ScreenModel model;
    std::string bytes;
    goto_bytes(bytes, model, 3, 2, c.facts);
    // Taken before the echo is written, since the text moves the cursor; the scroll count lets the
    // start row be found again after the screen has moved up.
    EchoStart start{model.column, model.row, model.scrolls};
    text_bytes(bytes, model, c.before, Flow::standard_output, 0x07, utf8, c.facts);
    // The calls append to `bytes`, so the positioning and the echo are dropped to compare the
    // rubbing out alone.
    bytes.clear();
    rub_out_bytes(bytes, model, c.cells, start, c.echo_left, utf8, c.facts);
    EXPECT_EQ(bytes, c.bytes) << c.what;
  }
}

TEST(TerminalBytes, RubOutAnEchoThatScrolledOffByCells) {
  ScreenModel model;
  std::string bytes;
  goto_bytes(bytes, model, 1, 25, xterm);
  EchoStart start{model.column, model.row, model.scrolls};
  text_bytes(bytes, model, std::string(81, 'x'), Flow::standard_output, 0x07, utf8, xterm);  // scrolls once
  bytes.clear();
  // 80 characters fill row 25 and the 81st scrolls once, so the echo's start is now in row 25 - 1
  // = 24.
  rub_out_bytes(bytes, model, 1, start, std::string(80, 'x'), utf8, xterm);
  // The echo's first row is still on the screen (row 24): written again from there.
  EXPECT_TRUE(bytes.starts_with("\x1b[24;1Hx")) << bytes;
  model = {};
  goto_bytes(bytes, model, 1, 25, xterm);
  start = {model.column, model.row, model.scrolls};
  text_bytes(bytes, model, std::string(80 * 25 + 1, 'x'), Flow::standard_output, 0x07, utf8, xterm);
  bytes.clear();
  // 2001 characters from row 25 scroll 25 times, which puts the start at row 0, out of reach. The
  // first cell goes with a plain backspace from column 2; the second is column 80 of the row
  // above.
  rub_out_bytes(bytes, model, 2, start, "", utf8, xterm);
  EXPECT_EQ(bytes, "\b \b\x1b[A\x1b[80G \x1b[80G") << "its start scrolled off the top: back over the wrap";
}

TEST(TerminalBytes, ClearAndGoToOnlyWhereEscapesAre) {
  struct {
    const char* what;
    ScreenFacts facts;
    unsigned char attribute;
    std::string bytes;
  } cases[] = {
      {"the terminal's own ground", xterm, 0x0a, "\x1b[H\x1b[2J\x1b[5;7H"},
      {"a blue ground", xterm, 0x1e, "\x1b[93;44m\x1b[H\x1b[2J\x1b[m\x1b[5;7H"},
      {"no colours", no_colour, 0x1e, "\x1b[H\x1b[2J\x1b[5;7H"},
      {"a plain terminal", dumb, 0x1e, ""},
      {"a pipe", pipe, 0x1e, ""},
  };
  // Only a background colour needs setting before the erase: 0x0a has a black ground and sends
  // none, 0x1e has a blue one and does.
  for (const auto& c : cases) {
    ScreenModel model;
    std::string bytes;
    clear_bytes(bytes, model, c.attribute, c.facts);
    goto_bytes(bytes, model, 7, 5, c.facts);
    EXPECT_EQ(bytes, c.bytes) << c.what;
    // The model moves and takes the attribute even where no bytes went out, as on the pipe.
    EXPECT_EQ(model.column, 7) << c.what;
    EXPECT_EQ(model.at(1, 1).attribute, c.attribute) << c.what;
  }
}

TEST(TerminalBytes, RedrawTheWholeScreenFromItsCells) {
  ScreenModel model;
  std::string bytes;
  text_bytes(bytes, model, "ab", Flow::console_direct, 0x0a, utf8, xterm);
  goto_bytes(bytes, model, 3, 3, xterm);
  text_bytes(bytes, model, "\xe4\xb8\xad" "e\xcc\x81", Flow::standard_output, 0x07, utf8, xterm);
  // The wide character takes columns 3 and 4 and the accented "e" column 5, so the cursor ends at
  // column 6. Empty row 2 is passed over.
  EXPECT_EQ(redraw_bytes(model, true, utf8, xterm),
            "\x1b[m\x1b[H\x1b[2J\x1b[1;1H\x1b[m\x1b[92mab\x1b[m\x1b[3;1H\x1b[m  \xe4\xb8\xad" "e\xcc\x81\x1b[m\x1b[3;6H");
  // The cells keep their attribute; the facts given here decide whether it is sent, so "ab" now
  // comes without its 92.
  EXPECT_TRUE(redraw_bytes(model, false, utf8, no_colour).starts_with("\x1b[m\x1b[H\x1b[2J\x1b[1;1H\x1b[mab\x1b[m\x1b[3;1H"));
  EXPECT_TRUE(redraw_bytes(model, false, utf8, xterm).ends_with("\x1b[3;6H\x1b[?25l"));
  ScreenModel latin;
  text_bytes(bytes, latin, "\xe9", Flow::standard_output, 0x07, Charset{false}, xterm);
  EXPECT_EQ(redraw_bytes(latin, true, Charset{false}, xterm), "\x1b[m\x1b[H\x1b[2J\x1b[1;1H\x1b[m\xe9\x1b[m\x1b[1;2H")
      << "a byte a character stays a byte";
}

}  // namespace
}  // namespace servisy
