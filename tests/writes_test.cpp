// One write of output between two waits: a screen never shows half drawn.
#include <gtest/gtest.h>

#include "proc.h"
#include "pty_terminal.h"
#include "session.h"
#include "texts.h"

namespace {

using texts::greeting;
using texts::kNamePrompt;

// ---------------------------------------------------------------------------
// One write between two waits.

long writes_so_far(const Terminal& s) {
  // With no count to be had this gives -1. Two such results differ by 0, so a test that expects a
  // difference of 1 still fails.
  auto calls = harness::proc_write_calls(s.pid());
  return calls ? static_cast<long>(*calls) : -1;
}

TEST(Writes, OneShowingOfTheMenuIsOneWrite) {
  Session s(in_locale(kPlainC));
  reach(s, Where::menu);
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
bool sleeping(const Terminal& s) { return harness::sleep_requested(s.pid()).has_value(); }

TEST(Writes, OneTickOfTheTimerIsOneWrite) {
  Session s(in_locale(kPlainC));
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
