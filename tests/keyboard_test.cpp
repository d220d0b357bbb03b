// The keyboard and the cursor as the PC had them, in an 80x25 terminal:
// lines echoed and edited whether their keys came before or after the
// prompt, text that wraps right after column 80, a UTF-8 character as one
// key, kbhit that sees only keys, and one write of output per wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "expect.h"
#include "proc.h"
#include "pty_screen.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace {

using harness::Child;
using harness::Pos;
using harness::Screen;
using texts::greeting;
using texts::kNamePrompt;

const std::string kUtf8 = "C.UTF-8";
const std::string kPlainC = "C";

Child in_locale(const std::string& locale, std::string faketime = texts::kFrozenClock) {
  return Child{.env = {{"LANG", locale}}, .unset_env = {"LC_ALL", "LC_CTYPE"}, .faketime = std::move(faketime)};
}


// The program has the terminal in key mode: what is typed now waits for
// the program's own reads (before, the terminal's line discipline would
// take it).
void await_key_mode(Screen& s) {
  await(s, "the terminal in key mode", [&] { return (s.slave_modes().c_lflag & ICANON) == 0; });
}

// The name in the greeting, also where the greeting wraps.
std::string greeted_name(const Screen& s) {
  const std::string start = "Privetstvuy ";
  int r = find_row(s, start);
  if (r == 0) return "(no greeting)";
  // A full row goes on in the next (the row's text is UTF-8).
  auto full = [](const std::string& row) {
    return std::count_if(row.begin(), row.end(), [](char c) { return (c & 0xc0) != 0x80; }) == Screen::kCols;
  };
  std::string text = s.row(r);
  while (full(s.row(r)) && r < Screen::kRows) text += s.row(++r);
  std::size_t end = text.find("!Vam");
  return end == std::string::npos ? text : text.substr(start.size(), end - start.size());
}


// The guessing game's first prompt, waiting for the first guess.
void reach_guessing(Screen& s) {
  await_key_mode(s);
  s.send("Ivan\r1");
  await_text(s, texts::kGuessLine2);
  settle(s);
}

// Every tick of the countdown begins with this move.
const std::string kTickMove = "\x1b[3;1H";
// The countdown's tick "0: n" has been written. It is awaited in the bytes,
// not on the screen, where the next tick may replace it before a test on a
// loaded machine gets to look.
void await_tick(Screen& s, int second) {
  const std::string tick = texts::tick(second) + "\r\n";
  await(s, "the tick \"" + tick + "\"", [&] { return s.raw().find(tick) != std::string::npos; });
}

// ---------------------------------------------------------------------------
// Typed ahead or typed after the prompt: the same screen.

struct Dialogue {
  const char* name;
  std::vector<std::string> steps;  // each typed once the program waits for it
};

void PrintTo(const Dialogue& d, std::ostream* out) { *out << d.name; }

class TypedAhead : public testing::TestWithParam<Dialogue> {};

TEST_P(TypedAhead, GivesTheSameScreenAsTypedAfterThePrompts) {
  const Dialogue& d = GetParam();
  Screen after(in_locale(kUtf8));
  for (const std::string& keys : d.steps) {
    settle(after);
    after.send(keys);
  }
  settle(after);

  Screen ahead(in_locale(kUtf8));
  std::string all;
  for (const std::string& keys : d.steps) all += keys;
  await_key_mode(ahead);
  ahead.send(all);
  await(ahead, "the same screen", [&] { return ahead.screen_text() == after.screen_text(); });
  settle(ahead);
  EXPECT_EQ(ahead.screen_text(), after.screen_text());
  EXPECT_EQ(ahead.cursor(), after.cursor());
}

INSTANTIATE_TEST_SUITE_P(
    Readers, TypedAhead,
    testing::Values(Dialogue{"Name", {"Ivan\r"}}, Dialogue{"NameEdited", {"Ivx\x7f" "an\r"}},
                    Dialogue{"Calculator", {"Ivan\r", "4", "2.5 3\r"}},
                    Dialogue{"CalculatorEdited", {"Ivan\r", "4", "2.55\x7f 3\r"}},
                    Dialogue{"CalculatorTwoLines", {"Ivan\r", "4", "2.5\r", "3\r"}},
                    Dialogue{"AnswerIn21", {"Ivan\r", "2", "n\r"}},
                    Dialogue{"AnswerIn21Edited", {"Ivan\r", "2", "yy\x7f\x7fn\r"}}),
    [](const testing::TestParamInfo<Dialogue>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// The line editing of the name, fed all at once and key by key.

struct EditCase {
  const char* name;
  std::string locale;
  std::vector<std::string> keys;  // each one key as the terminal sends it
  std::string echo_row;           // row 1 before Enter
  std::string second_row;         // row 2 before Enter
  int cursor_col;                 // on row 1, before Enter
  std::string greeted;            // the name in the greeting
  std::string stty = "";          // the terminal's editing characters, set before the program starts
};

std::vector<std::string> each(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::string kRowOfA(80 - kNamePrompt.size(), 'A');  // the name's part of row 1

std::vector<EditCase> edit_cases() {
  const std::string p = kNamePrompt;
  const int first = static_cast<int>(p.size()) + 1;
  return {
      {"Erase", kPlainC, each("Ivx\x7f" "an"), p + "Ivan", "", first + 4, "Ivan"},
      {"CtrlHErasesToo", kPlainC, each("Ivx\b" "an"), p + "Ivan", "", first + 4, "Ivan"},
      {"EraseAtTheStartStaysOutOfThePrompt", kPlainC, each("\x7f\x7f"), p, "", first, ""},
      {"EraseAtTheStartThenType", kPlainC, each("\x7f\x7fIvan"), p + "Ivan", "", first + 4, "Ivan"},
      {"KillErasesTheLineSoFar", kPlainC, each("Pyotr\x15Ivan"), p + "Ivan", "", first + 4, "Ivan"},
      {"WordErase", kPlainC, each("Ivan Petrov\x17Sidorov"), p + "Ivan Sidorov", "", first + 12, "Ivan Sidorov"},
      {"WordEraseTakesTheBlanksBeforeIt", kPlainC, each("Ivan  \x17Olga"), p + "Olga", "", first + 4, "Olga"},
      {"CursorKeysHaveNoPlaceInALine", kPlainC, each("Iv") + std::vector<std::string>{"\x1b[D"} + each("an"),
       p + "Ivan", "", first + 4, "Ivan"},
      {"KeypadKeysGiveTheirCharacters", kPlainC, {"\x1bOq", "\x1bOr", "\x1bOn", "\x1bOu"}, p + "12.5", "", first + 4,
       "12.5"},
      {"ControlCharactersShowAsCaretForms", kPlainC, each("a\x01" "b"), p + "a^Ab", "", first + 4, "a^Ab"},
      {"BellsShowAsCaretForms", kPlainC, each("I\a\a\a"), p + "I^G^G^G", "", first + 7, "I^G^G^G"},
      {"OneEraseIsOneUtf8Character", kUtf8, {"И", "в", "а", "х", "\x7f", "н"}, p + "Иван", "", first + 4, "Иван"},
      // As wide as the screen shows them, marks with their letter: one erase
      // takes back what the eye sees as one character.
      {"WideCharactersAreErasedWhole", kUtf8, {"日", "本", "語", "漢", "字", "\x7f", "\x7f", "X"}, p + "日本語X", "",
       first + 7, "日本語X"},
      {"EmojiAreErasedWhole", kUtf8, {"😀", "😁", "😂", "\x7f", "X"}, p + "😀😁X", "", first + 5, "😀😁X"},
      {"AMarkIsErasedWithItsLetter", kUtf8, {"e", "\u0301", "e", "\u0301", "e", "\u0301", "\x7f", "X"},
       p + "e\u0301e\u0301X", "", first + 3, "e\u0301e\u0301X"},
      {"ASkinToneIsErasedWithItsEmoji", kUtf8, {"👍", "🏽", "👍", "🏽", "\x7f", "X"}, p + "👍🏽X", "", first + 5,
       "👍🏽X"},
      {"WideCharactersErasedBackAcrossTheWrap", kUtf8,
       std::vector<std::string>(70, "日") + std::vector<std::string>(70, "\x7f") + std::vector<std::string>{"X"}, p + "X",
       "", first + 1, "X"},
      {"EndOfFileInTheMiddleGivesTheLineSoFar", kPlainC, each("Iv\x04" "an"), p + "Ivan", "", first + 4, "Ivan"},
      {"EraseBackAcrossTheWrap", kPlainC, each(kRowOfA + "AB\x7f\x7f\x7f"), p + kRowOfA.substr(1), "", 80,
       kRowOfA.substr(1)},
      {"KillBackAcrossTheWrap", kPlainC, each(kRowOfA + "AAAA\x15"), p, "", first, ""},
      {"TypedPastTheWrap", kPlainC, each(kRowOfA + "BC"), p + kRowOfA, "BC", 0, kRowOfA + "BC"},
      // The editing characters the terminal has, as stty sets them.
      {"TheTerminalsOwnErase", kPlainC, each("Ivx#an"), p + "Ivan", "", first + 4, "Ivan", "erase '#'"},
      {"TheTerminalsOwnKillAndWordErase", kPlainC, each("Pyotr@Ivan Petrov\x18Sidorov"), p + "Ivan Sidorov", "",
       first + 12, "Ivan Sidorov", "kill @ werase ^X"},
      {"AnEditingCharacterSwitchedOffIsACharacter", kPlainC, each("a\x15" "b"), p + "a^Ub", "", first + 4, "a^Ub",
       "kill undef"},
  };
}

struct EditParam {
  EditCase edit;
  bool typed_ahead;
};

void PrintTo(const EditParam& p, std::ostream* out) {
  *out << p.edit.name << (p.typed_ahead ? ", typed ahead" : ", key by key");
}

class LineEditing : public testing::TestWithParam<EditParam> {};

TEST_P(LineEditing, EchoesAndEditsTheName) {
  const EditCase& c = GetParam().edit;
  Child child = in_locale(c.locale);
  if (!c.stty.empty()) child.argv = {"/bin/sh", "-c", "stty " + c.stty + " && exec \"$0\"", SERVISY_BINARY};
  Screen s(child);
  if (GetParam().typed_ahead) {
    await_key_mode(s);
    std::string all;
    for (const std::string& k : c.keys) all += k;
    s.send(all);
  } else {
    for (const std::string& k : c.keys) {
      settle(s);
      s.send(k);
    }
  }
  settle(s);
  EXPECT_EQ(s.row(1), c.echo_row);
  EXPECT_EQ(s.row(2), c.second_row);
  if (c.cursor_col > 0) EXPECT_EQ(s.cursor(), (Pos{1, c.cursor_col}));
  else EXPECT_EQ(s.cursor(), (Pos{2, static_cast<int>(c.second_row.size()) + 1}));
  s.send("\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(greeted_name(s), c.greeted) << s.screen_text();
  EXPECT_EQ(s.bells(), 0) << "a typed character rang the bell";
}

std::vector<EditParam> edit_params() {
  std::vector<EditParam> params;
  for (const EditCase& c : edit_cases())
    for (bool ahead : {true, false}) params.push_back({c, ahead});
  return params;
}

INSTANTIATE_TEST_SUITE_P(Name, LineEditing, testing::ValuesIn(edit_params()),
                         [](const testing::TestParamInfo<EditParam>& p) {
                           return std::string(p.param.edit.name) + (p.param.typed_ahead ? "_Ahead" : "_ByKey");
                         });

TEST(LineEditing, EndOfFileOnAnEmptyLineEndsTheProgram) {
  for (const std::string& before : {std::string(""), std::string("Ivan\r4")}) {
    SCOPED_TRACE(before.empty() ? "at the name prompt" : "at the calculator's price");
    Screen s(in_locale(kPlainC));
    await_key_mode(s);
    s.send(before);
    settle(s);
    s.send("\x04");
    expect_exit_code(s.wait_exit(kWait), 0);
    if (before.empty()) {
      EXPECT_EQ(s.raw().find("Privetstvuy"), std::string::npos) << "greeted nobody";
    }
  }
}

// However the terminal sends Enter, it is one: CR, LF, or CR LF as serial
// lines and some telnet clients send it. The menu then waits for its key.
TEST(LineEditing, EveryFormOfEnterIsOneEnter) {
  for (const std::string enter : {"\r", "\n", "\r\n"}) {
    for (bool apart : {false, true}) {
      SCOPED_TRACE(visible(enter) + (apart ? ", its bytes apart" : ", in one piece"));
      Screen s(in_locale(kPlainC));
      await_key_mode(s);
      if (apart) {
        for (char c : "Ivan" + enter) {
          settle(s);
          s.send(std::string(1, c));
        }
      } else {
        s.send("Ivan" + enter);
      }
      await(s, "the menu", [&] { return harness::at_menu(s); });
      EXPECT_EQ(greeted_name(s), "Ivan");
      s.send("5");
      expect_exit_code(s.wait_exit(), 0);
      EXPECT_EQ(s.raw().find(texts::kChoiceError), std::string::npos) << s.screen_text();
    }
  }
}

// A cursor key whose bytes come apart (a slow link) is still one key, and
// a name passes it over. On a clock slowed a thousand times the program's
// wait for the rest of a sequence outlasts any gap a loaded harness leaves.
TEST(LineEditing, AKeyWhoseBytesComeApartIsStillOneKey) {
  Screen s(in_locale(kPlainC, texts::clock_running("0.001")));
  await_key_mode(s);
  s.send("Iv\x1b[");
  await_text(s, kNamePrompt + "Iv");
  await(s, "the first piece taken, and a wait for the rest", [&] {
    auto pid = harness::program_in(s);
    return !s.keys_unread() && pid && harness::polling_stdin_with_timeout(*pid);
  });
  s.send("Aan\r");
  await_text(s, greeting("Ivan"));
  EXPECT_EQ(s.row(1), kNamePrompt + "Ivan");
}

// The name keeps at most 254 bytes, and never half a character: 254 euro
// signs (three bytes each) typed or piped leave 84 of them.
TEST(LineEditing, ALongUtf8NameIsCutOnACharacterBoundary) {
  std::string typed;
  for (int i = 0; i < 254; ++i) typed += "€";
  std::string kept;
  for (int i = 0; i < 84; ++i) kept += "€";

  auto piped = harness::run_piped(typed + "\n5", {.child = in_locale(kUtf8)});
  ASSERT_FALSE(piped.timed_out);
  EXPECT_NE(piped.output.find("\nPrivetstvuy " + kept + "!Vam"), std::string::npos) << visible(piped.output);

  Screen s(in_locale(kUtf8));
  await_key_mode(s);
  s.send(typed + "\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(greeted_name(s), kept);
}

// ---------------------------------------------------------------------------
// The cursor wraps right after column 80, as the PC's did.

// A name that makes the greeting exactly 80 characters long.
const std::string kName35(35, 'N');

TEST(Wrap, AGreetingOfEightyCharactersLeavesTheRowBelowBlank) {
  ASSERT_EQ(greeting(kName35).size(), 80u);
  Screen s(in_locale(kPlainC));
  await_key_mode(s);
  s.send(kName35 + "\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(s.row(3), greeting(kName35));
  EXPECT_EQ(s.row(4), "");
  EXPECT_EQ(s.row(5), texts::kFrozenDate);
}

struct WidthCase {
  int columns;
  bool console_wraps;
};

void PrintTo(const WidthCase& w, std::ostream* out) { *out << w.columns << " columns"; }

class WrapByWidth : public testing::TestWithParam<WidthCase> {};

// In a wider terminal the text would run on past column 80; in a narrower
// one the terminal wraps by itself and the console leaves it to it.
TEST_P(WrapByWidth, TheConsoleWrapsInAnyTerminalAtLeastEightyWide) {
  Child c = in_locale(kPlainC);
  c.argv = {"/bin/sh", "-c", "stty cols " + std::to_string(GetParam().columns) + " && exec \"$0\"", SERVISY_BINARY};
  Screen s(c);
  await_key_mode(s);
  s.send(kName35 + "\r");
  await_text(s, texts::kBottomRule);
  const std::string end = "servisy:";
  std::size_t at = s.raw().find(end);
  ASSERT_NE(at, std::string::npos);
  std::string after = s.raw().substr(at + end.size(), 3);
  EXPECT_EQ(after.starts_with("\r\x1b" "D"), GetParam().console_wraps) << visible(after);
}

INSTANTIATE_TEST_SUITE_P(Columns, WrapByWidth, testing::Values(WidthCase{80, true}, WidthCase{132, true},
                                                               WidthCase{60, false}),
                         [](const testing::TestParamInfo<WidthCase>& p) {
                           return std::to_string(p.param.columns);
                         });

// Keys typed at a terminal with the output going to a pipe (servisy | tee
// log): what comes out is the line as edited, erasures and all, so that
// the terminal behind the pipe shows what was read.
TEST(PipedOutput, ShowsTheLinesAsEdited) {
  Child c = in_locale(kPlainC);
  c.argv = {"/bin/sh", "-c", "\"$0\" | cat", SERVISY_BINARY};
  Screen s(c);
  await_key_mode(s);
  s.send("Ivax\x7fn\r4");
  await_text(s, texts::kPriceAsk);
  s.send("2.55\x7f 3\r");
  await_text(s, "Stoimost':7.50");
  EXPECT_EQ(find_row(s, kNamePrompt + "Ivan"), 1) << s.screen_text();
  EXPECT_NE(find_row(s, "->2.5 3"), 0) << s.screen_text();
  EXPECT_NE(find_row(s, greeting("Ivan")), 0) << s.screen_text();
}

// A tab stops every 8 columns up to column 80, as on the PC, whatever the
// terminal's width: text after it wraps after column 80 and is erased from
// where it stands.
TEST(Wrap, ATabNearColumnEightyStopsThereInAnyWidth) {
  const std::string name(55, 'a');  // after the prompt: to column 74
  for (int columns : {80, 100, 132}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    Screen s(in_locale(kPlainC), columns);
    await_key_mode(s);
    s.send(name + "\tXYZ");
    settle(s);
    EXPECT_EQ(s.row(1), kNamePrompt + name + "     X");
    EXPECT_EQ(s.row(2), "YZ");
    s.send("\x7f\x7f\x7fQ");
    settle(s);
    EXPECT_EQ(s.row(1), kNamePrompt + name + "     Q");
    EXPECT_EQ(s.row(2), "");
    EXPECT_EQ(s.cursor(), (Pos{2, 1}));
  }
}

// A wide character that does not fit in column 80 goes whole to the next
// row, as terminals put it; erased, the cursor goes back to column 80.
TEST(Wrap, AWideCharacterThatDoesNotFitInColumnEightyGoesWholeToTheNextRow) {
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "日";  // after the prompt: columns 20 to 79
  Screen s(in_locale(kUtf8));
  await_key_mode(s);
  s.send(thirty + "語");
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt + thirty);
  EXPECT_EQ(s.row(2), "語");
  EXPECT_EQ(s.cursor(), (Pos{2, 3}));
  s.send("\x7f" "X");
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt + thirty + "X");
  EXPECT_EQ(s.row(2), "");
  EXPECT_EQ(s.cursor(), (Pos{2, 1}));
}

TEST(Wrap, AKeyEchoedInColumnEightyTakesTheCursorToTheNextRow) {
  Screen s(in_locale(kPlainC));
  reach_guessing(s);
  const std::string digits = std::string(77, '0') + "1";  // 78 keys after "->"
  s.send(digits);
  settle(s);
  int r = find_row(s, "->");
  ASSERT_NE(r, 0) << s.screen_text();
  EXPECT_EQ(s.row(r), "->" + digits);
  EXPECT_EQ(s.cursor(), (Pos{r + 1, 1}));
  s.send("\r");
  await(s, "the second attempt", [&] { return s.row(r + 2) == "->"; });
  EXPECT_EQ(s.row(r + 1), "");
}

TEST(Wrap, AtTheBottomRowTheScreenScrolls) {
  Screen s(in_locale(kPlainC));
  await_key_mode(s);
  s.send("Ivan\r");
  // Wrong keys until the menu has scrolled the screen.
  while (s.screen_text().find(texts::kTopRule) == std::string::npos || s.cursor().row < Screen::kRows) {
    settle(s);
    s.send("x");
    await_text(s, texts::kContinue);
    settle(s);
    s.send(" ");
    settle(s);
  }
  s.send("4");
  await_text(s, texts::kPriceAsk);
  settle(s);
  const std::string price(78, '0');
  s.send(price);
  settle(s);
  EXPECT_EQ(s.row(Screen::kRows - 1), "->" + price);
  EXPECT_EQ(s.row(Screen::kRows), "");
  EXPECT_EQ(s.cursor(), (Pos{Screen::kRows, 1}));
}

// ---------------------------------------------------------------------------
// A UTF-8 character is one key.

// Two menus on the screen: the one before the key and the one after it.
bool menu_shown_again(const Screen& s) {
  return s.screen_text().find(texts::kBottomRule) != s.screen_text().rfind(texts::kBottomRule);
}

TEST(Utf8Keys, OneCharacterIsOneKeyAtTheMenuInAUtf8LocaleOnly) {
  for (const std::string& locale : {kUtf8, kPlainC}) {
    SCOPED_TRACE(locale);
    Screen s(in_locale(locale));
    await_key_mode(s);
    s.send("Ivan\r");
    await_text(s, texts::kBottomRule);
    settle(s);
    s.send("д");
    if (locale == kPlainC) {  // two keys: the second byte answers the continue prompt
      await(s, "the menu again", [&] { return menu_shown_again(s); });
      continue;
    }
    await_text(s, texts::kContinue);
    settle(s);
    EXPECT_FALSE(menu_shown_again(s)) << "the continue prompt waits for a key of its own";
    s.send(" ");
    await(s, "the menu again", [&] { return menu_shown_again(s); });
  }
}

// Where the locale says nothing (unset, the C locale, one the machine
// lacks), the terminal's own word counts: on a UTF-8 terminal (IUTF8) a
// character typed is one key, echoed, erased and greeted whole.
TEST(Utf8Keys, ATerminalThatSaysUtf8IsTakenAtItsWordWhereTheLocaleSaysNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> lang;
    bool iutf8;
  };
  const Case cases[] = {
      {"LANG unset", std::nullopt, true},
      {"LANG=C", "C", true},
      {"a locale the machine lacks", "ru_RU.UTF-8", true},
      {"a UTF-8 locale on a terminal that says nothing", kUtf8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = in_locale(c.lang.value_or(""));
    if (!c.lang) child.env.clear(), child.unset_env.push_back("LANG");
    child.argv = {"/bin/sh", "-c", std::string("stty ") + (c.iutf8 ? "" : "-") + "iutf8 && exec \"$0\"", SERVISY_BINARY};
    Screen s(child);
    await_key_mode(s);
    // Eight erases take back "Петрович" and nothing of the prompt.
    s.send("Иван Петрович\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f");
    settle(s);
    EXPECT_EQ(s.row(1), kNamePrompt + "Иван");
    s.send("\r");
    await_text(s, texts::kBottomRule);
    EXPECT_EQ(greeted_name(s), "Иван ");
  }
}

TEST(Utf8Keys, TheEchoOfACharacterIsWholeInOneColourSequence) {
  Screen s(in_locale(kUtf8));
  reach_guessing(s);
  s.clear_raw();
  s.send("д");
  settle(s);
  EXPECT_NE(s.raw().find("\x1b[32m" "д" "\x1b[m"), std::string::npos) << visible(s.raw());
  int r = find_row(s, "->");
  EXPECT_EQ(s.row(r), "->д");
}

// ---------------------------------------------------------------------------
// kbhit sees keys only.

TEST(Kbhit, KeypadFiveStopsTheTimerAsAKeyOfTwoCodes) {
  Screen s(in_locale(kPlainC));
  await_key_mode(s);
  s.send("Ivan\r3");
  await_text(s, texts::kInstruction);
  s.send("\x1b[E");
  await_text(s, texts::kReveal);
  EXPECT_EQ(s.row(4), "0: 0");
  // Its second code answers the closing prompt.
  await_text(s, texts::kContinue);
}

TEST(Kbhit, ASequenceThatNamesNoKeyDoesNotStopTheTimer) {
  // Ten times faster: a tick every 100 ms, 18 s in all, so that the timer
  // still runs when the program has taken the sequence.
  Screen s(in_locale(kPlainC, texts::clock_running("10")));
  await_key_mode(s);
  s.send("Ivan\r3");
  await_tick(s, 0);
  s.send("\x1b[I");  // a focus report
  await(s, "the focus report taken", [&] { return !s.keys_unread(); });
  // The countdown goes on after it: one more tick.
  const std::size_t taken = s.raw().size();
  await(s, "a tick after the focus report", [&] { return s.raw().find(kTickMove, taken) != std::string::npos; });
  s.send("x");
  await_text(s, texts::kReveal);
  settle(s);
  EXPECT_EQ(s.screen_text().find(texts::kContinue), std::string::npos) << "closed without a key";
}

// ---------------------------------------------------------------------------
// No C1 control reaches the terminal from a typed name.

TEST(C1Controls, NeverReachTheTerminal) {
  struct Case {
    std::string locale;
    std::string name;
    std::string kept;  // a character with a 0x9b byte that must stay
  };
  for (const Case& c : {Case{kUtf8, "A\x9b" "31mB\xc2\x9b" "31mC ћ", "ћ"}, Case{kPlainC, "A\x9b" "31mB", ""}}) {
    SCOPED_TRACE(c.locale);
    Screen s(in_locale(c.locale));
    await_key_mode(s);
    s.send(c.name + "\r");
    await_text(s, texts::kBottomRule);
    settle(s);
    std::string raw = s.raw();
    if (!c.kept.empty()) {
      EXPECT_NE(raw.find(c.kept), std::string::npos);
      for (std::size_t at = raw.find(c.kept); at != std::string::npos; at = raw.find(c.kept, at + 1))
        raw.erase(at, c.kept.size());
    }
    EXPECT_EQ(raw.find('\x9b'), std::string::npos) << visible(raw);
    EXPECT_NE(find_row(s, "Privetstvuy A31mB"), 0) << s.screen_text();
  }
}

// ---------------------------------------------------------------------------
// One write between two waits.

long writes_so_far(const Screen& s) {
  auto calls = harness::proc_write_calls(s.pid());
  return calls ? static_cast<long>(*calls) : -1;
}

TEST(Writes, OneShowingOfTheMenuIsOneWrite) {
  Screen s(in_locale(kPlainC));
  await_key_mode(s);
  s.send("Ivan\r");
  await_text(s, texts::kBottomRule);
  settle(s);
  s.send("x");
  await_text(s, texts::kContinue);
  settle(s);
  long before = writes_so_far(s);
  ASSERT_GE(before, 0);
  s.send(" ");
  await(s, "the menu again", [&] { return menu_shown_again(s); });
  settle(s);
  EXPECT_EQ(writes_so_far(s) - before, 1);
}

// The program sleeps in the countdown's one-second delay.
bool sleeping(const Screen& s) { return harness::sleep_requested(s.pid()).has_value(); }

TEST(Writes, OneTickOfTheTimerIsOneWrite) {
  Screen s(in_locale(kPlainC));
  await_key_mode(s);
  s.send("Ivan\r3");
  await_tick(s, 0);
  await(s, "the next delay", [&] { return sleeping(s); });
  long before = writes_so_far(s);
  await_tick(s, 1);
  await(s, "the next delay", [&] { return sleeping(s); });
  EXPECT_EQ(writes_so_far(s) - before, 1);
  s.send("x");
  await_text(s, texts::kReveal);
}

}  // namespace
