// A line as the terminal's own editing would give it: echoed and edited
// whether its keys came before or after the prompt, and piped as edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expect.h"
#include "proc.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace {

using texts::greeting;
using texts::kNamePrompt;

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
  Session after(in_locale(kUtf8));
  for (const std::string& keys : d.steps) {
    settle(after);
    after.send(keys);
  }
  settle(after);

  Session ahead(in_locale(kUtf8));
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
      // One erase, one cluster, whatever width the terminal drew it at: what
      // is left of the line is written again from where it began.
      {"AFlagIsErasedWhole", kUtf8, {"a", "🇷", "🇺", "\x7f", "X"}, p + "aX", "", first + 2, "aX"},
      {"TheSecondFlagIsErasedWhole", kUtf8, {"🇷", "🇺", "🇫", "🇷", "\x7f", "X"}, p + "🇷🇺X", "", first + 3, "🇷🇺X"},
      {"AFamilyIsErasedWhole", kUtf8, {"a", "👩", "\u200d", "👩", "\u200d", "👧", "\x7f", "X"}, p + "aX", "",
       first + 2, "aX"},
      {"ARainbowFlagIsErasedWhole", kUtf8, {"a", "🏳", "\ufe0f", "\u200d", "🌈", "\x7f", "X"}, p + "aX", "",
       first + 2, "aX"},
      {"AHeartWithVS16IsErasedWhole", kUtf8, {"a", "❤", "\ufe0f", "\x7f", "X"}, p + "aX", "", first + 2, "aX"},
      {"HangulJamoAreErasedWhole", kUtf8, {"a", "ᄀ", "ᅡ", "ᆨ", "\x7f", "X"}, p + "aX", "", first + 2, "aX"},
      {"ADevanagariConjunctIsErasedWhole", kUtf8, {"a", "क", "\u094d", "ष", "\x7f", "X"}, p + "aX", "", first + 2,
       "aX"},
      {"TheDarkestSkinToneIsErasedWithItsEmoji", kUtf8, {"a", "👋", "🏿", "\x7f", "X"}, p + "aX", "", first + 2, "aX"},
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
  Session s(child);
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
  // the last, a line ended by the first Ctrl-D, then an empty one
  for (const std::string& before : {std::string(""), std::string("Ivan\r4"), std::string("Ivan\r4abc\x04")}) {
    SCOPED_TRACE(before.empty() ? "at the name prompt" : "at the calculator's price, after " + visible(before));
    Session s(in_locale(kPlainC));
    await_key_mode(s);
    s.send(before);
    settle(s);
    s.send("\x04");
    expect_exit_code(s.wait_exit(), 0);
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
      Session s(in_locale(kPlainC));
      await_key_mode(s);
      if (apart) {
        for (char c : "Ivan" + enter) {
          settle(s);
          s.send(std::string(1, c));
        }
      } else {
        s.send("Ivan" + enter);
      }
      reach(s, Where::menu);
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
  Session s(in_locale(kPlainC, texts::clock_running("0.001")));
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

  Session s(in_locale(kUtf8));
  await_key_mode(s);
  s.send(typed + "\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(greeted_name(s), kept);
}

}  // namespace
