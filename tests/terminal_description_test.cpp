// The terminal's own description (TERM's terminfo entry), through the real
// program in the pseudo-terminal: keys are read in the forms the entry
// gives.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "expect.h"
#include "keyboard.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"
#include "waiting.h"

namespace {

using namespace keyboard;

const std::string e = "\x1b";

Child with_term(std::optional<std::string> term) {
  Child child = in_locale(kPlainC);
  if (term) child.env.push_back({"TERM", *term});
  else child.unset_env.push_back("TERM");
  return child;
}

// A key as the terminal sends it, and what the guessing game echoes for it:
// an extended key's second code, as getche shows it.
struct Key {
  const char* what;
  std::string bytes;
  char shown;
};

struct Described {
  const char* term;
  std::vector<Key> keys;
};

// Each terminal with a few of its keys as its entry gives them. The same
// ESC [25~ is rxvt's Shift+F3 and the linux console's Shift+F1.
const Described kTerminals[] = {
    {"xterm",
     {{"up in application mode", e + "OA", 'H'}, {"F1", e + "OP", ';'}, {"Shift+F3", e + "[1;2R", 'V'},
      {"Ctrl+F1", e + "[1;5P", '^'}}},
    {"rxvt-unicode",
     {{"Shift+F3", e + "[25~", 'V'}, {"Shift+F10", e + "[34~", ']'}, {"F1", e + "[11~", ';'},
      {"Home", e + "[7~", 'G'}}},
    {"st",
     {{"Delete in keypad mode", e + "[3~", 'S'}, {"Insert in keypad mode", e + "[2~", 'R'},
      {"Shift+F3", e + "[1;2R", 'V'}, {"up in application mode", e + "OA", 'H'}}},
    {"linux",
     {{"F1", e + "[[A", ';'}, {"Shift+F1", e + "[25~", 'T'}, {"F5", e + "[[E", '?'}, {"keypad 5", e + "[G", 'L'}}},
    {"screen",
     {{"F1", e + "OP", ';'}, {"Home", e + "[1~", 'G'}, {"End", e + "[4~", 'O'}}},
    {"tmux",
     {{"Shift+F3", e + "[1;2R", 'V'}, {"Home", e + "[1~", 'G'}, {"left in application mode", e + "OD", 'K'}}},
    // No entry: the built-in forms.
    {"servisy-no-such-terminal", {{"Shift+F1 (F13)", e + "[25~", 'T'}, {"up", e + "OA", 'H'}}},
};

TEST(TerminalDescriptions, KeysAreReadAsTheEntrySays) {
  for (const Described& t : kTerminals) {
    SCOPED_TRACE(t.term);
    Terminal s(with_term(t.term));
    reach_guessing(s);
    // The keys of one guess, each echoed as its second code.
    std::string shown = "->";
    for (const Key& key : t.keys) {
      SCOPED_TRACE(key.what);
      s.send(key.bytes);
      settle(s);
      shown += key.shown;
      EXPECT_EQ(s.row(find_row(s, "->")), shown);
    }
  }
}

}  // namespace
