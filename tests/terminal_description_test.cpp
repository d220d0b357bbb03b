// The terminal's own description (TERM's terminfo entry), through the real
// program in the pseudo-terminal: keys are read in the forms the entry
// gives, keypad transmit mode is asked for at the start and left on every
// way out and at every stop, and taken again on the resume.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "expect.h"
#include "proc.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"

namespace {

using texts::greeting;
using texts::kNamePrompt;

const std::string e = "\x1b";
const std::string kXtermKeypadOn = e + "[?1h" + e + "=", kXtermKeypadOff = e + "[?1l" + e + ">";

Child with_term(std::optional<std::string> term) {
  Child child = in_locale(kPlainC);
  if (term) child.env.push_back({"TERM", *term});
  else child.unset_env.push_back("TERM");
  return child;
}

// Whether anything of a keypad mode (xterm's or rxvt's, on or off) was sent.
bool keypad_mode_sent(const std::string& raw) {
  for (const std::string& form : {e + "=", e + ">", e + "[?1h", e + "[?1l"})
    if (raw.find(form) != std::string::npos) return true;
  return false;
}

// Keypad mode as the terminal was told last: off, and then the release
// (before the terminal's own "^C", where it echoes one).
void expect_keypad_left(const Terminal& s, const std::string& keypad_off) {
  std::string raw = s.raw();
  if (raw.ends_with("^C")) raw.resize(raw.size() - 2);
  if (keypad_off.empty()) {
    EXPECT_FALSE(keypad_mode_sent(raw)) << visible(raw);
    return;
  }
  EXPECT_TRUE(raw.ends_with(keypad_off + texts::kRelease)) << visible(raw);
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
  std::string keypad_on, keypad_off;
  std::vector<Key> keys;
};

// Each terminal with a few of its keys as its entry gives them. The same
// ESC [25~ is rxvt's Shift+F3 and the linux console's Shift+F1.
const Described kTerminals[] = {
    {"xterm", kXtermKeypadOn, kXtermKeypadOff,
     {{"up in application mode", e + "OA", 'H'}, {"F1", e + "OP", ';'}, {"Shift+F3", e + "[1;2R", 'V'},
      {"Ctrl+F1", e + "[1;5P", '^'}}},
    {"rxvt-unicode", e + "=", e + ">",
     {{"Shift+F3", e + "[25~", 'V'}, {"Shift+F10", e + "[34~", ']'}, {"F1", e + "[11~", ';'},
      {"Home", e + "[7~", 'G'}}},
    {"st", kXtermKeypadOn, kXtermKeypadOff,
     {{"Delete in keypad mode", e + "[3~", 'S'}, {"Insert in keypad mode", e + "[2~", 'R'},
      {"Shift+F3", e + "[1;2R", 'V'}, {"up in application mode", e + "OA", 'H'}}},
    {"linux", "", "",
     {{"F1", e + "[[A", ';'}, {"Shift+F1", e + "[25~", 'T'}, {"F5", e + "[[E", '?'}, {"keypad 5", e + "[G", 'L'}}},
    {"screen", kXtermKeypadOn, kXtermKeypadOff,
     {{"F1", e + "OP", ';'}, {"Home", e + "[1~", 'G'}, {"End", e + "[4~", 'O'}}},
    {"tmux", kXtermKeypadOn, kXtermKeypadOff,
     {{"Shift+F3", e + "[1;2R", 'V'}, {"Home", e + "[1~", 'G'}, {"left in application mode", e + "OD", 'K'}}},
    // No entry: the built-in forms, and nothing sent.
    {"servisy-no-such-terminal", "", "", {{"Shift+F1 (F13)", e + "[25~", 'T'}, {"up", e + "OA", 'H'}}},
};

TEST(TerminalDescriptions, KeysAreReadAsTheEntrySaysInTheKeypadModeItAsksFor) {
  for (const Described& t : kTerminals) {
    SCOPED_TRACE(t.term);
    Session s(with_term(t.term));
    reach(s, Where::guessing);
    if (t.keypad_on.empty()) EXPECT_FALSE(keypad_mode_sent(s.raw())) << visible(s.raw());
    else EXPECT_TRUE(s.raw().starts_with(t.keypad_on)) << "asked for before all else: " << visible(s.raw());
    // The keys of one guess, each echoed as its second code.
    std::string shown = "->";
    for (const Key& key : t.keys) {
      SCOPED_TRACE(key.what);
      s.send(key.bytes);
      settle(s);
      shown += key.shown;
      EXPECT_EQ(s.row(find_row(s, "->")), shown);
    }
    s.kill(SIGTERM);
    expect_signal(s.wait_exit(), SIGTERM);
    expect_keypad_left(s, t.keypad_off);
  }
}

// Reading an entry goes deep into the stack (libtinfo's 32 kB buffer); the
// pages it wrote are given back, or each player would keep them to the end.
TEST(TerminalDescriptions, ReadingOneLeavesNoStackBehind) {
  auto stack_at_menu = [](const char* term) {
    Session s(with_term(term));
    reach(s, Where::menu);
    long kb = harness::proc_stack_kb(s.pid()).value_or(-1);
    s.kill(SIGTERM);
    expect_signal(s.wait_exit(), SIGTERM);
    return kb;
  };
  const long none = stack_at_menu("dumb"), read = stack_at_menu("xterm-256color");
  ASSERT_GT(none, 0);
  EXPECT_LE(read, none + 8) << "kB of stack at the menu with the entry read; " << none << " kB with none";
}

// Every way out gives the keypad back, on the one restore path.
TEST(KeypadMode, IsLeftOnEveryWayOut) {
  struct Case {
    const char* what;
    bool at_menu;       // else at the name prompt
    bool in_countdown;  // ... and in the countdown from there
    std::string keys;   // the way out typed; none: SIGTERM
    int sig;            // the signal it dies of, or 0 for status 0
  };
  const Case cases[] = {
      {"entry 5", true, false, "5", 0},
      {"Ctrl-D on an empty name line", false, false, "\x04", 0},
      {"SIGTERM at the menu", true, false, "", SIGTERM},
      {"Ctrl-C in the countdown", true, true, "\x03", SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(with_term("xterm"));
    if (c.at_menu) reach(s, Where::menu);
    else reach(s, Where::name_prompt);
    if (c.in_countdown) {
      s.send("3");
      await_tick(s, 0);
    }
    if (c.keys.empty()) s.kill(SIGTERM);
    else s.send(c.keys);
    auto status = s.wait_exit();
    if (c.sig) expect_signal(status, c.sig);
    else expect_exit_code(status, 0);
    expect_same_modes(s.modes_before(), s.slave_modes());
    expect_keypad_left(s, kXtermKeypadOff);
  }
}

// Ctrl-Z under a leader that leaves the terminal as the job left it
// (job_leader.cpp), and its continue as fg sends it.
// The job runs in a process group of its own, out of reach of the
// harness's kill: ended here, if it still runs.
struct JobUnderLeader {
  static Child under_leader(Child child) {
    child.argv = {JOB_LEADER, SERVISY_BINARY};
    return child;
  }
  explicit JobUnderLeader(const Child& child) : s(under_leader(child)) {
    reach(s, Where::menu);
    pid = harness::find_in_session(s.pid(), "servisy").value_or(-1);
    if (pid < 0) throw std::runtime_error("no servisy under the job leader");
  }
  ~JobUnderLeader() {
    if (pid > 0 && harness::proc_comm(pid) == "servisy") kill(pid, SIGKILL);
    s.wait_exit();
  }
  JobUnderLeader(const JobUnderLeader&) = delete;
  JobUnderLeader& operator=(const JobUnderLeader&) = delete;
  Terminal s;
  pid_t pid = -1;
};

TEST(KeypadMode, IsLeftAtAStopAndAskedForAgainOnTheResume) {
  Child child = with_term("st");
  child.faketime.reset();  // the job's clock files would outlive the harness's care
  JobUnderLeader job(child);
  Terminal& s = job.s;
  const pid_t pid = job.pid;
  s.send("\x1a");
  await(s, "the stop", [&] { return harness::proc_state(pid) == 'T'; });
  s.read_pending();
  expect_keypad_left(s, kXtermKeypadOff);
  s.clear_raw();
  kill(-pid, SIGCONT);
  await(s, "the terminal taken again",
        [&] { return harness::proc_state(pid) != 'T' && harness::in_key_mode(s); });
  await_bytes(s, kXtermKeypadOn);
  // st's Delete in keypad mode, a wrong choice; its second code answers.
  s.send(e + "[3~");
  await_text(s, texts::kChoiceError);
  s.send("5");
  expect_exit_code(s.wait_exit(), 0);
  expect_keypad_left(s, kXtermKeypadOff);
}

// A terminfo directory of its own (TERMINFO), made with tic, removed at the end.
struct OwnTerminfo {
  explicit OwnTerminfo(const std::string& source) {
    char pattern[] = "/tmp/servisy-terminfo-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no directory for the entries");
    dir = pattern;
    std::ofstream(dir + "/entries.src") << source;
    const std::string tic = "tic -x -o '" + dir + "' '" + dir + "/entries.src' 2>/dev/null";
    if (std::system(tic.c_str()) != 0) throw std::runtime_error("tic could not make the entries");
  }
  ~OwnTerminfo() { std::filesystem::remove_all(dir); }
  OwnTerminfo(const OwnTerminfo&) = delete;
  OwnTerminfo& operator=(const OwnTerminfo&) = delete;
  std::string dir;
};

// Where the keyboard or the screen is not the terminal, or TERM tells of
// none, or its entry's strings are not plain, nothing of the keypad is
// sent: what the program sends stays its own.
TEST(KeypadMode, IsAskedForOnlyOfATerminalThatIsTheScreenWithPlainStrings) {
  const OwnTerminfo own(R"(
servisy-padded|xterm with padding, smkx=\E[?1h\E=$<20>, rmkx=\E[?1l\E>$<20/>, use=xterm,
servisy-clipboard|xterm writing the clipboard, smkx=\E]52;c;aGk=\E\\\E[?1h\E=, use=xterm,
servisy-long|xterm with a long keypad string, smkx=\E[?1;2;3;4;5;6;7;8;9;10;11;12;13;14;15h\E=, use=xterm,
)");
  struct Case {
    const char* what;
    std::optional<std::string> term;
    std::string script;  // what runs it ("$0" the program); empty: the program itself
    std::string keypad_on;
  };
  const Case cases[] = {
      {"padding taken out", "servisy-padded", "", kXtermKeypadOn},
      {"an OSC in the string", "servisy-clipboard", "", ""},
      {"a string too long", "servisy-long", "", ""},
      {"the output to a pipe", "xterm", "\"$0\" | cat", ""},
      {"the input from a pipe", "xterm", "printf 'Ivan\\n5' | \"$0\"", ""},
      {"TERM=dumb", "dumb", "", ""},
      {"TERM unset", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child child = with_term(c.term);
    child.env.push_back({"TERMINFO", own.dir});
    if (!c.script.empty()) child.argv = {"/bin/sh", "-c", c.script, SERVISY_BINARY};
    Session s(child);
    if (c.script.find("printf") == std::string::npos) {  // else the pipe chooses
      reach(s, Where::menu);
      s.send("5");
    }
    expect_exit_code(s.wait_exit(), 0);
    const std::string& raw = s.raw();
    if (c.keypad_on.empty()) {
      EXPECT_FALSE(keypad_mode_sent(raw)) << visible(raw);
      EXPECT_EQ(raw.find(e + "]"), std::string::npos) << visible(raw);
      continue;
    }
    EXPECT_TRUE(raw.starts_with(c.keypad_on)) << visible(raw);
    EXPECT_TRUE(raw.ends_with(kXtermKeypadOff + texts::kRelease)) << visible(raw);
  }
}

}  // namespace
