#include "waiting.h"

#include "proc.h"
#include "texts.h"

namespace harness {

std::optional<pid_t> program_in(const Terminal& s) {
  if (s.exited()) return std::nullopt;
  if (proc_comm(s.pid()) == "servisy") return s.pid();
  // Under a shell it is the shell's child; any other program is the child itself.
  return find_in_session(s.pid(), "servisy").value_or(s.pid());
}

bool waiting_for_input(Terminal& s) {
  s.read_pending();
  auto pid = program_in(s);
  // Keys sent but not yet read would wake it: it is not waiting for new ones.
  if (!pid || s.keys_unread() || !blocked_reading_stdin(*pid)) return false;
  auto writes = proc_write_calls(*pid);
  std::size_t seen = s.raw().size();
  // The first look may have come just after a write and before its bytes
  // were read; the second sees the same call still blocked with no write
  // since and nothing new on the terminal.
  s.read_pending();
  return writes && blocked_reading_stdin(*pid) && proc_write_calls(*pid) == writes && s.raw().size() == seen;
}

bool in_key_mode(const Terminal& s) { return (s.slave_modes().c_lflag & ICANON) == 0; }

bool waiting_at(Terminal& s, std::string_view prompt) {
  return waiting_for_input(s) && s.row(s.cursor().row).starts_with(prompt);
}

bool at_name_prompt(Terminal& s) {
  if (!waiting_for_input(s)) return false;
  Pos c = s.cursor();
  return s.row(c.row) == texts::kNamePrompt &&
         c.col == static_cast<int>(texts::kNamePrompt.size()) + 1;
}

bool at_menu(Terminal& s) {
  if (!waiting_for_input(s)) return false;
  Pos c = s.cursor();
  return c.col == 1 && c.row > 1 && s.row(c.row - 1) == texts::kBottomRule &&
         s.row(c.row).empty();
}

bool at_line_read(Terminal& s, std::string_view prompt) {
  if (!waiting_for_input(s)) return false;
  Pos c = s.cursor();
  return s.row(c.row) == prompt && c.col == static_cast<int>(prompt.size()) + 1;
}

std::optional<std::chrono::nanoseconds> asleep_for(Terminal& s) {
  s.read_pending();
  auto pid = program_in(s);
  if (!pid) return std::nullopt;
  return sleep_requested(*pid);
}

}  // namespace harness
