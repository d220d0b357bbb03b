// One short session (name, a wrong key, the continue key, a won guessing
// game, "5") in the terminal under each environment that changes how the
// program writes: colours, NO_COLOR's blink-only form, and no escape
// sequences at all for a dumb or unnamed terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pty_screen.h"

namespace {

using harness::Child;
using harness::Colour;
using harness::kDefaultColour;
using harness::palette;
using harness::Screen;

constexpr int kWait = 8000;  // generous: the machine may be loaded

const std::string kNamePrompt = "Vvedite vashe imya:";
const std::string kError = "Nuzno vvodit nomer ot 1 do 4";
const std::string kCarryOn = "Dlya prodolgeniya nazhmite lubyu klavishu";
const std::string kLastMenuLine = "5 - Vihod";
const std::string kGuessLine1 = " Kampyter zadumal chislo ot 1 do 10";
const std::string kGuessLine2 = "Vi dolgni ugadat ego za 3 popitki.";
const std::string kWon = " Vi viigrali :) !";
const std::string kClosing = " Dlya zaversheniya nazmi lybyy knopky...";

// The games' generator: srand keeps the seed's low 16 bits; rand is the
// classic LCG. The guessing game hides rand() % 10 + 1.
int hidden_number(std::time_t seed) {
  std::uint32_t state = static_cast<std::uint32_t>(seed) & 0xffffu;
  state = state * 22695477u + 1u;
  return static_cast<int>((state >> 16) & 0x7fffu) % 10 + 1;
}

// 2026-12-22 10:00:00 UTC: the frozen clock, so the game's seed is known.
constexpr std::time_t kStart = 1797933600;
const std::string kFrozen = "2026-12-22 10:00:00";

enum class Form {
  colours,    // SGR colours and blink, clear screen, cursor control
  blink_only, // NO_COLOR: the same without a single colour
  plain,      // no escape sequence at all
};

struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<std::string> unset_env;
  Form form;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// NO_COLOR is taken out wherever the row does not set it, so that the
// tester's own environment cannot change the expected form.
const std::vector<Case> kCases = {
    {"Xterm256Colours", {{"TERM", "xterm-256color"}}, {"NO_COLOR"}, Form::colours},
    {"NoColorSet", {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, {}, Form::blink_only},
    {"NoColorEmpty", {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, {}, Form::colours},
    {"TermDumb", {{"TERM", "dumb"}}, {"NO_COLOR"}, Form::plain},
    {"TermUnset", {}, {"TERM", "NO_COLOR"}, Form::plain},
};

// Control bytes spelled out ("\e", "\r", "\n", ...), so that a failure
// message shows the raw output on one readable line.
std::string visible(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    switch (c) {
      case '\x1b': out += "\\e"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\a': out += "\\a"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

int count(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

// Every SGR sequence ("\e[" parameters "m") that sets a colour: 30-39,
// 40-49, 90-97 or 100-107 among its parameters.
std::vector<std::string> colour_sgrs(std::string_view raw) {
  std::vector<std::string> found;
  for (std::size_t at = raw.find("\x1b["); at != std::string_view::npos; at = raw.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < raw.size() && ((raw[end] >= '0' && raw[end] <= '9') || raw[end] == ';')) ++end;
    if (end >= raw.size() || raw[end] != 'm') continue;
    std::string_view params = raw.substr(at + 2, end - at - 2);
    bool colour = false;
    for (std::size_t p = 0; p <= params.size();) {
      std::size_t semi = params.find(';', p);
      if (semi == std::string_view::npos) semi = params.size();
      std::string_view param = params.substr(p, semi - p);
      if (!param.empty()) {
        int v = std::stoi(std::string(param));
        colour = colour || (v >= 30 && v <= 49) || (v >= 90 && v <= 97) || (v >= 100 && v <= 107);
      }
      p = semi + 1;
    }
    if (colour) found.emplace_back(raw.substr(at, end + 1 - at));
  }
  return found;
}

// The first cell of the first row that starts with text (trailing blanks
// aside), as {row, column}; nullopt if no row does.
std::optional<harness::Pos> find_row_starting(const Screen& s, const std::string& text) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string row = s.row(r);
    if (row.compare(0, text.size(), text) == 0) return harness::Pos{r, 1};
  }
  return std::nullopt;
}

// "" when every cell of row r from column `from` through `to` has this
// foreground and blink; otherwise the first cell that differs.
std::string cells_differ(const Screen& s, int r, int from, int to, Colour fg, bool blink) {
  for (int c = from; c <= to; ++c) {
    harness::Cell cell = s.cell(r, c);
    if (cell.fg != fg || cell.blink != blink)
      return "row " + std::to_string(r) + " column " + std::to_string(c) + " '" + cell.text +
             "': fg " + testing::PrintToString(cell.fg) + (cell.blink ? ", blinking" : ", steady");
  }
  return "";
}

class OutputForms : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    s_ = std::make_unique<Screen>(Child{.env = c.env, .unset_env = c.unset_env, .faketime = kFrozen});
  }

  Screen& s() { return *s_; }
  Form form() const { return GetParam().form; }
  bool escapes() const { return form() != Form::plain; }
  bool colours() const { return form() == Form::colours; }
  // What a console-direct text in this colour shows as.
  Colour shown(int index) const { return colours() ? palette(index) : kDefaultColour; }

  void await(const std::string& what, const std::function<bool()>& done) {
    if (!s().wait_until(done, kWait))
      throw std::runtime_error("no " + what + "; the screen:\n" + s().screen_text() + "raw: " + visible(s().raw()));
  }
  void await_text(const std::string& text) {
    await("\"" + text + "\"", [&] { return s().screen_text().find(text) != std::string::npos; });
  }
  // Counts in the raw output, which scrolling cannot take away.
  void await_sent(const std::string& text, int times) {
    await(std::to_string(times) + " x \"" + text + "\"", [&] { return count(s().raw(), text) >= times; });
  }

  std::unique_ptr<Screen> s_;
};

TEST_P(OutputForms, SessionBytesAndScreen) {
  const int hidden = hidden_number(kStart);
  const int miss = hidden % 10 + 1;

  await_text(kNamePrompt);
  // Typed before line mode, the name would be read without echo.
  await("line mode for the name", [&] { return (s().slave_modes().c_lflag & ICANON) != 0; });
  EXPECT_EQ(cells_differ(s(), 1, 1, static_cast<int>(kNamePrompt.size()), shown(2), false), "") << "name prompt";
  s().send("Ivan\r");
  await_sent(kLastMenuLine, 1);
  await_sent(std::string(67, '-'), 1);

  // A single key, no Enter: the menu reads keys one at a time in every form.
  s().send("x");
  await_text(kError);
  {
    std::optional<harness::Pos> error = find_row_starting(s(), kError);
    ASSERT_TRUE(error.has_value());
    // The key's echo, once (the terminal's own echo is off), in the colour
    // the prompt left.
    EXPECT_EQ(s().row(error->row - 1), "x");
    EXPECT_EQ(cells_differ(s(), error->row - 1, 1, 1, shown(2), false), "") << "the key's echo";
  }
  await_sent(kCarryOn, 1);
  s().send(" ");
  await_sent(kLastMenuLine, 2);

  s().send("1");
  await_text(kGuessLine2);
  if (escapes()) {
    // The game cleared the screen and begins one row down.
    EXPECT_EQ(s().row(1), "");
    EXPECT_EQ(s().row(2), kGuessLine1);
    EXPECT_EQ(s().row(3), kGuessLine2);
  } else {
    // Nothing can clear it: the menu is still there above the game.
    EXPECT_NE(s().screen_text().find(kLastMenuLine), std::string::npos) << s().screen_text();
  }

  s().send(std::to_string(miss) + "\r");
  await("the second attempt", [&] { return count(s().screen_text(), "\n->\n") >= 1; });
  s().send(std::to_string(hidden) + "\r");
  await_text(kClosing);

  std::optional<harness::Pos> won = find_row_starting(s(), kWon);
  ASSERT_TRUE(won.has_value()) << s().screen_text();
  // Blinking red; NO_COLOR keeps the blink.
  EXPECT_EQ(cells_differ(s(), won->row, 2, static_cast<int>(kWon.size()), shown(1), escapes()), "") << "the win";
  ASSERT_EQ(s().row(won->row + 1), kClosing);
  EXPECT_EQ(cells_differ(s(), won->row + 1, 2, static_cast<int>(kClosing.size()), shown(7), false), "")
      << "the closing line";

  s().send(" ");
  await_sent(kCarryOn, 2);
  s().send(" ");
  await_sent(kLastMenuLine, 3);
  s().send("5");
  std::optional<int> status = s().wait_exit(kWait);
  ASSERT_TRUE(status.has_value()) << "the program did not end on 5";
  ASSERT_TRUE(WIFEXITED(*status)) << "raw status " << *status;
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  const std::string& raw = s().raw();
  SCOPED_TRACE("raw: " + visible(raw));
  std::vector<std::string> sgrs = colour_sgrs(raw);
  switch (form()) {
    case Form::colours:
      EXPECT_FALSE(sgrs.empty()) << "no colour sequence found at all";
      EXPECT_NE(raw.find("\x1b[32m" + kNamePrompt + "\x1b[m"), std::string::npos) << "green name prompt";
      EXPECT_NE(raw.find("\x1b[31;5m" + kWon + "\x1b[m"), std::string::npos) << "blinking red win";
      EXPECT_NE(raw.find("\x1b[37m" + kClosing + "\x1b[m"), std::string::npos) << "light grey closing line";
      break;
    case Form::blink_only:
      EXPECT_TRUE(sgrs.empty()) << "first colour sequence: " << (sgrs.empty() ? "" : visible(sgrs.front()));
      EXPECT_NE(raw.find(kNamePrompt), std::string::npos);
      EXPECT_NE(raw.find("\x1b[5m" + kWon + "\x1b[m"), std::string::npos) << "blink without colour";
      break;
    case Form::plain:
      EXPECT_EQ(raw.find('\x1b'), std::string::npos) << "an escape byte at " << raw.find('\x1b');
      for (const std::string& text : {kNamePrompt, kError, kCarryOn, kGuessLine1, kWon, kClosing})
        EXPECT_NE(raw.find(text), std::string::npos) << text;
      break;
  }
  if (escapes()) {
    EXPECT_NE(raw.find("\x1b[H\x1b[2J"), std::string::npos) << "clear screen";
    EXPECT_NE(raw.find("\x1b" "D"), std::string::npos) << "line feed in the same column (index)";
    EXPECT_NE(raw.find("\x1b[?25h"), std::string::npos) << "cursor shown on the way out";
  }
}

INSTANTIATE_TEST_SUITE_P(Environments, OutputForms, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
