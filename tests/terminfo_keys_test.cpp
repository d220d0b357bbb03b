// The POSIX twin's reading of a terminal's terminfo entry, pure: which PC
// key each described form is, which forms are left out, which mode strings
// are sent and which TERM values are looked up at all. Then the same from
// the machine's own terminfo database.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/pc/keys.h"
#include "console/posix/terminfo.h"
#include "console/posix/terminfo_keys.h"

namespace servisy {
namespace {

using Entry = std::map<std::string, std::string>;
using Codes = std::vector<int>;

std::vector<KeyForm> forms_of(const Entry& entry) {
  return terminfo_key_forms([&](const char* name) -> const char* {
    auto at = entry.find(name);
    return at == entry.end() ? nullptr : at->second.c_str();
  });
}

// The PC's codes for `bytes` as one key, read with the forms alone: an
// Esc alone where no form fits.
Codes pc_codes(const std::vector<KeyForm>& forms, const std::string& bytes) {
  const KeyForm* form = nullptr;
  for (const KeyForm& f : forms)
    if (f.bytes == bytes && !form) form = &f;
  if (!form) return {};
  KeyDecode d = decode_key(bytes, true, false, forms);
  if (d.used != bytes.size()) return {};
  Codes codes;
  for (int i = 0; i < d.count; ++i) codes.push_back(d.codes[i]);
  return codes;
}

// Entries in the forms of xterm's, rxvt's and the linux console's, cut
// down: each form and the PC key it is by the numbering of its family.
TEST(TerminfoKeys, FunctionKeysAreNumberedAsTheEntrysTerminalNumbersThem) {
  struct Case {
    const char* what;
    Entry entry;
    std::vector<std::pair<std::string, Codes>> keys;
  };
  const std::string e = "\x1b";
  const Case cases[] = {
      {"twelve a modifier (xterm)",
       {{"kf1", e + "OP"}, {"kf12", e + "[24~"}, {"kf13", e + "[1;2P"}, {"kf24", e + "[24;2~"},
        {"kf25", e + "[1;5P"}, {"kf37", e + "[1;6P"}, {"kf49", e + "[1;3P"}, {"kf60", e + "[24;3~"},
        {"kf61", e + "[1;4P"}, {"kDC", e + "[3;2~"}},
       {{e + "OP", {0, 59}}, {e + "[24~", {0, 134}}, {e + "[1;2P", {0, 84}}, {e + "[24;2~", {0, 136}},
        {e + "[1;5P", {0, 94}}, {e + "[1;6P", {0, 94}}, {e + "[1;3P", {0, 104}}, {e + "[24;3~", {0, 140}},
        {e + "[1;4P", {0, 104}}, {e + "[3;2~", {0, 83}}}},
      {"twelve a modifier, the VT220's forms (the linux console)",
       {{"kf1", e + "[[A"}, {"kf11", e + "[23~"}, {"kf13", e + "[25~"}, {"kf20", e + "[34~"}},
       {{e + "[[A", {0, 59}}, {e + "[23~", {0, 133}}, {e + "[25~", {0, 84}}, {e + "[34~", {0, 91}}}},
      {"Shift adds ten (rxvt)",
       {{"kDC", e + "[3$"},     {"kf1", e + "[11~"},    {"kf10", e + "[21~"},   {"kf11", e + "[23~"},
        {"kf12", e + "[24~"},   {"kf13", e + "[25~"},   {"kf20", e + "[34~"},   {"kf21", e + "[23$"},
        {"kf22", e + "[24$"},   {"kf23", e + "[11^"},   {"kf33", e + "[23^"},   {"kf35", e + "[25^"},
        {"kf42", e + "[34^"},   {"kf43", e + "[23@"},   {"kf44", e + "[24@"},   {"kf45", e + "[99~"}},
       {{e + "[3$", {0, 83}},   {e + "[11~", {0, 59}},  {e + "[21~", {0, 68}},  {e + "[23~", {0, 133}},
        {e + "[24~", {0, 134}}, {e + "[25~", {0, 86}},  {e + "[34~", {0, 93}},  {e + "[23$", {0, 135}},
        {e + "[24$", {0, 136}}, {e + "[11^", {0, 94}},  {e + "[23^", {0, 137}}, {e + "[25^", {0, 96}},
        {e + "[34^", {0, 103}}, {e + "[23@", {0, 137}}, {e + "[24@", {0, 138}}, {e + "[99~", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KeyForm> forms = forms_of(c.entry);
    for (const auto& [bytes, codes] : c.keys) EXPECT_EQ(pc_codes(forms, bytes), codes) << "for kf " << bytes.substr(1);
  }
}

TEST(TerminfoKeys, CursorAndEditingKeysAreThePcsAndOnlyWholeKeysAreTaken) {
  const std::string e = "\x1b";
  const Entry entry = {
      {"kcuu1", e + "OA"},  {"kcud1", e + "[B"},   {"kcub1", e + "OD"},   {"kcuf1", e + "[C"},
      {"khome", e + "[1~"}, {"kend", e + "[4~"},   {"kich1", e + "[2~"},  {"kdch1", e + "[3~"},
      {"kpp", e + "[5~"},   {"knp", e + "[6~"},    {"kbeg", e + "[G"},    {"kcbt", e + "\t"},
      {"kLFT", e + "[d"},   {"kri", e + "[1;2A"},
      // the keypad's 5 in application mode: with Num Lock it types a 5
      {"kb2", e + "Ou"},
      // no whole key: an introducer alone, parameters cut short, a second
      // Esc, what begins a string, longer than any key, no Esc first
      {"kf1", e + "["},     {"kf2", e + "[1"},     {"kf3", e + "[1;" + e + "P"}, {"kf4", e + "P"},
      {"kf5", e + "]0;x"},  {"kf6", e + "[" + std::string(40, '1') + "~"},      {"kf7", "\x9b" "15~"},
  };
  std::vector<KeyForm> forms = forms_of(entry);
  const std::pair<std::string, Codes> keys[] = {
      {e + "OA", {0, 72}},  {e + "[B", {0, 80}},  {e + "OD", {0, 75}},  {e + "[C", {0, 77}},
      {e + "[1~", {0, 71}}, {e + "[4~", {0, 79}}, {e + "[2~", {0, 82}}, {e + "[3~", {0, 83}},
      {e + "[5~", {0, 73}}, {e + "[6~", {0, 81}}, {e + "[G", {0, 76}},  {e + "\t", {0, 15}},
      {e + "[d", {0, 75}},  {e + "[1;2A", {0, 72}},
  };
  for (const auto& [bytes, codes] : keys) EXPECT_EQ(pc_codes(forms, bytes), codes) << bytes.substr(1);
  EXPECT_EQ(forms.size(), std::size(keys)) << "a form that is no whole key was taken";
}

TEST(TerminfoKeys, OnlyPlainModeStringsAreSent) {
  const std::string e = "\x1b";
  struct Case {
    const char* what;
    std::optional<std::string> capability;
    std::string sent;
  };
  const std::string longest = e + "[" + std::string(mode_string_max - 3, '1') + "h";
  const Case cases[] = {
      {"xterm's", e + "[?1h" + e + "=", e + "[?1h" + e + "="},
      {"rxvt's", e + "=", e + "="},
      {"padding taken out", e + "[?1h" + e + "=$<10/>", e + "[?1h" + e + "="},
      {"padding first", "$<5*>" + e + ">", e + ">"},
      {"padding cut short", e + "=$<5", ""},
      {"none", std::nullopt, ""},
      {"empty", "", ""},
      {"no Esc first", "x" + e + "=", ""},
      {"an Esc last", e + "[?1h" + e, ""},
      {"a control byte", e + "=\n", ""},
      {"a byte past ASCII", e + "=\x9b" "1m", ""},
      {"a DCS (programs keys)", e + "P`>z~[[J`8xz~" + e + "\\", ""},
      {"an OSC (writes the clipboard)", e + "]52;c;aGk=" + e + "\\", ""},
      {"as long as one is sent", longest, longest},
      {"longer", longest + "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plain_mode_string(c.capability ? c.capability->c_str() : nullptr), c.sent);
  }
}

TEST(TerminfoKeys, OnlyPlainTerminalNamesAreLookedUp) {
  struct Case {
    std::optional<std::string> term;
    bool looked_up;
  };
  const Case cases[] = {
      {"xterm-256color", true}, {"rxvt-unicode", true},  {"screen.xterm-256color", true},
      {"xterm+256color", true}, {"st_2", true},          {std::string(64, 'x'), true},
      {std::string(65, 'x'), false}, {std::nullopt, false}, {"", false},
      {"../../tmp/entry", false}, {"/tmp/entry", false}, {"xterm\n", false}, {"x term", false},
      {"x\xc3\xa9", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term.value_or("(unset)"));
    EXPECT_EQ(plain_terminal_name(c.term ? c.term->c_str() : nullptr), c.looked_up);
  }
}

// The machine's own entries (ncurses-base and ncurses-term), through libtinfo.
TEST(TerminalDescription, IsReadFromTheTerminfoDatabase) {
  const std::string e = "\x1b";
  struct Case {
    const char* term;
    std::string keypad_on, keypad_off;
    std::string form;  // one of its keys, and the PC's second code for it
    int code;
  };
  const Case cases[] = {
      {"xterm", e + "[?1h" + e + "=", e + "[?1l" + e + ">", e + "OA", 72},
      {"rxvt-unicode", e + "=", e + ">", e + "[25~", 86},
      {"linux", "", "", e + "[25~", 84},
      {"dumb", "", "", "", 0},
      {"servisy-no-such-terminal", "", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalDescription d = read_terminal_description(c.term);
    EXPECT_EQ(d.keypad_on, c.keypad_on);
    EXPECT_EQ(d.keypad_off, c.keypad_off);
    EXPECT_EQ(d.keys.empty(), c.form.empty());
    if (c.form.empty()) continue;
    EXPECT_EQ(pc_codes(d.keys, c.form), (Codes{0, c.code}));
  }
  EXPECT_TRUE(read_terminal_description(nullptr).keys.empty());
}

}  // namespace
}  // namespace servisy
