// Keys as the PC had them: a UTF-8 character one key, kbhit that sees only
// keys, and no C1 control from a typed name reaching the terminal.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "expect.h"
#include "session.h"
#include "texts.h"

namespace {

using texts::greeting;
using texts::kNamePrompt;

// ---------------------------------------------------------------------------
// A UTF-8 character is one key.

// In a UTF-8 locale and where the locale says nothing (the C locale); in a
// character set of a byte each, the two bytes are two keys.
TEST(Utf8Keys, OneCharacterIsOneKeyAtTheMenuUnlessTheLocaleSaysABytePerCharacter) {
  for (const bool single_byte : {false, true})
  for (const std::string& locale : {kUtf8, kPlainC}) {
    if (single_byte && locale == kPlainC) continue;
    SCOPED_TRACE(single_byte ? "CP1251" : locale);
    Session s(single_byte ? in_single_byte_locale("CP1251") : in_locale(locale));
    reach(s, Where::menu);
    s.send("д");
    if (single_byte) {  // two keys: the second byte answers the continue prompt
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
// lacks), valid UTF-8 is UTF-8, whether or not the terminal says so
// (IUTF8; st, mlterm and screen do not): a character typed is one key,
// echoed, erased and greeted whole.
TEST(Utf8Keys, ValidUtf8IsUtf8WhereTheLocaleSaysNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> lang;
    bool iutf8;
  };
  const Case cases[] = {
      {"LANG unset", std::nullopt, true},
      {"LANG unset on a terminal that says nothing", std::nullopt, false},
      {"LANG=C", "C", true},
      {"LANG=C on a terminal that says nothing", "C", false},
      {"a locale the machine lacks", "ru_RU.UTF-8", true},
      {"a UTF-8 locale on a terminal that says nothing", kUtf8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = in_locale(c.lang.value_or(""));
    if (!c.lang) child.env.clear(), child.unset_env.push_back("LANG");
    child.argv = {"/bin/sh", "-c", std::string("stty ") + (c.iutf8 ? "" : "-") + "iutf8 && exec \"$0\"", SERVISY_BINARY};
    Session s(child);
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

// A character set of a byte each: its bytes 0x80 to 0x9F are characters
// where the set says so (CP1251's letters, KOI8-R's box drawing and degree
// sign), controls where it says that (ISO 8859): kept in the name, or
// dropped from what reaches the terminal.
TEST(SingleByteCharacterSets, KeepTheirCharactersAndDropTheirControls) {
  struct Case {
    const char* charmap;
    std::string typed, greeted;  // in the set's own bytes
  };
  const Case cases[] = {
      {"CP1251", "\x8a\xf3\xe1\xe8\xf6\xe0", "\x8a\xf3\xe1\xe8\xf6\xe0"},   // Љубица
      {"CP1251", "\x80\x88\xc8", "\x80\x88\xc8"},                         // Ђ€И
      {"KOI8-R", "\x80\x9c\xe9", "\x80\x9c\xe9"},                         // ─°И
      {"ISO-8859-5", "\xb8\x8a\xd2", "\xb8\xd2"},                           // И, a C1 control, в
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charmap);
    Session s(in_single_byte_locale(c.charmap));
    await_key_mode(s);
    s.send(c.typed + "\r");
    await_text(s, texts::kBottomRule);
    const std::string raw = s.raw();
    EXPECT_NE(raw.find("Privetstvuy " + c.greeted + "!"), std::string::npos) << visible(raw);
  }
}

// A character's bytes that come apart (a slow link) are one key however
// long the rest takes: the program waits for it as the line read waits.
TEST(Utf8Keys, ACharacterWhoseBytesComeApartIsOneKey) {
  Session s(in_locale(kUtf8));
  await_key_mode(s);
  s.send("\xd0");  // the lead byte of д
  settle(s);  // the lead byte taken, and a wait for the rest with no time-out
  EXPECT_EQ(s.row(1), kNamePrompt);
  s.send("\xb4\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(greeted_name(s), "д");
}

// Bytes that are no UTF-8 character (an overlong form, a stray
// continuation) are each one U+FFFD, on the screen and in the line alike:
// erases take back what shows, and never the prompt.
TEST(Utf8Keys, BytesThatAreNoCharacterAreOneReplacementEach) {
  Session s(in_locale(kUtf8));
  await_key_mode(s);
  s.send("A\xc0\xaf\xa9" "B");
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt + "A\uFFFD\uFFFD\uFFFD" "B");
  s.send("\x7f\x7f");
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt + "A\uFFFD\uFFFD");
  s.send("\x7f\x7f\x7f\x7f");  // two more than there are
  settle(s);
  EXPECT_EQ(s.row(1), kNamePrompt);
  s.send("x\xa9\r");
  await_text(s, texts::kBottomRule);
  EXPECT_EQ(greeted_name(s), "x\uFFFD");
}

TEST(Utf8Keys, TheEchoOfACharacterIsWholeInOneColourSequence) {
  Session s(in_locale(kUtf8));
  reach(s, Where::guessing);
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
  Session s(in_locale(kPlainC));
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
  Session s(in_locale(kPlainC, texts::clock_running("10")));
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
// An escape sequence of any length is read past whole: no byte of it is a
// key, at the menu (where a digit of it would choose) or in a line; and so
// are the terminal's replies and mouse reports, which name no key.

TEST(SequencesOfNoKey, AreReadPastWholeAtTheMenuAndTheNamePrompt) {
  const std::string e = "\x1b";
  // Filled with digits, so that a byte taken for a key would choose an entry
  // or end the program.
  auto digits = [](std::size_t n) {
    std::string text;
    while (text.size() < n) text += "53;";
    text.resize(n);
    return text;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a control sequence of 600 bytes", e + "[" + std::string(510, ';') + digits(86) + "m"},
      {"a control sequence of 1 MB", e + "[" + digits(1 << 20) + "~"},
      {"an OSC of 1 MB ended by BEL", e + "]0;" + digits(1 << 20) + "\a"},
      {"a DCS of 600 bytes ended by ESC \\", e + "P" + digits(600) + e + "\\"},
      {"an APC of 1 MB ended by ESC \\", e + "_" + digits(1 << 20) + e + "\\"},
      {"mouse reports (X10, SGR, urxvt)", e + "[M !!" + e + "[M#1\xff" + e + "[<0;10;5M" + e + "[32;10;5M"},
      {"replies: colour, device attributes, cursor position",
       e + "]11;rgb:0000/0000/0000" + e + "\\" + e + "[?62;22c" + e + "[>1;95;0c" + e + "[12;40R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(in_locale(kUtf8));
    await_key_mode(s);
    reach(s, Where::name_prompt);
    for (bool at_menu : {false, true}) {
      SCOPED_TRACE(at_menu ? "at the menu" : "at the name prompt");
      if (at_menu) reach(s, Where::menu);
      const std::string screen = s.screen_text();
      const std::size_t written = s.raw().size();
      s.send(c.bytes);
      settle(s);
      EXPECT_EQ(s.screen_text(), screen);
      EXPECT_EQ(s.raw().size(), written) << "wrote " << visible(s.raw().substr(written, 200));
      EXPECT_EQ(s.bells(), 0);
      if (!at_menu) {
        s.send("Ivan\r");
        await_text(s, texts::kBottomRule);
        EXPECT_EQ(greeted_name(s), "Ivan");
      } else {
        s.send("4");  // the next key is a key again
        await_text(s, texts::kPriceAsk);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// No C1 control reaches the terminal from a typed name: a stray 0x9b byte
// is one U+FFFD on the screen and in the name, U+009B is dropped.

TEST(C1Controls, NeverReachTheTerminal) {
  struct Case {
    std::string locale;
    std::string name;
    std::string kept;  // a character with a 0x9b byte that must stay
  };
  for (const Case& c : {Case{kUtf8, "A\x9b" "31mB\xc2\x9b" "31mC ћ", "ћ"}, Case{kPlainC, "A\x9b" "31mB", ""}}) {
    SCOPED_TRACE(c.locale);
    Session s(in_locale(c.locale));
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
    EXPECT_NE(find_row(s, "Privetstvuy A\uFFFD" "31mB"), 0) << s.screen_text();
  }
}

}  // namespace
