// Runs a program in a real 80x25 pseudo-terminal and reads its screen back
// through libvterm, as a person at an xterm would see it.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child.h"

struct VTerm;
struct VTermScreen;

namespace harness {

// A cell's colour as the terminal holds it. `index` is the terminal's
// (ANSI/xterm) palette index: 1 is red and 4 is blue, unlike the PC's colour
// numbers. It is -1 for the default colour and for direct RGB colours.
struct Colour {
  bool is_default = true;
  int index = -1;
  bool operator==(const Colour&) const = default;
};
inline constexpr Colour kDefaultColour{};
constexpr Colour palette(int index) { return {false, index}; }
std::ostream& operator<<(std::ostream& out, const Colour& colour);

struct Cell {
  std::string text;  // UTF-8; " " for an empty cell
  Colour fg;
  Colour bg;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// 1-based screen position.
struct Pos {
  int row;
  int col;
  bool operator==(const Pos&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pos& pos);

// A child running in its own pseudo-terminal, and what the terminal shows.
class Terminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // Starts the child on the slave side of a new pseudo-terminal of `rows`
  // rows and `columns` columns, as its session leader with the terminal as
  // controlling terminal. Throws std::runtime_error or std::system_error
  // when that cannot be done.
  explicit Terminal(const Child& child = {}, int columns = kCols, int rows = kRows);
  // Kills the child's process group if the child still runs, and reaps it.
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types keys: the bytes go to the terminal as if from the keyboard.
  void send(std::string_view keys);
  // The window made `columns` wide, as a person drags it: the screen
  // reflows what it shows and the kernel tells the program (SIGWINCH).
  void resize(int columns);
  // Whether typed keys wait in the terminal, not yet read by the program
  // (in line mode: a whole line). Asking makes the kernel pass on keys
  // still on their way, so that "none" means the program has taken them.
  bool keys_unread() const;

  // The wait_* calls read output until the condition holds, or the time runs
  // out, or the child has exited and all its output has been read; they
  // return whether the condition holds.
  bool wait_for(std::string_view text, int timeout_ms = kPatienceMs);  // anywhere
  bool wait_row(int row, std::string_view text, int timeout_ms = kPatienceMs);  // row(row) == text
  bool wait_until(const std::function<bool()>& done, int timeout_ms = kPatienceMs);
  // Reads output for this long whatever happens.
  void pump(int ms);
  // Reads all the output there is now, without waiting for more.
  void read_pending();

  // Row 1..25 with the trailing blanks removed.
  std::string row(int r) const;
  // All 25 rows, each followed by '\n'.
  std::string screen_text() const;
  Cell cell(int row, int col) const;  // 1-based
  Pos cursor() const;
  bool cursor_visible() const { return cursor_visible_; }
  int bells() const { return bells_; }

  // Every byte the child wrote since the start or the last clear_raw().
  const std::string& raw() const { return raw_; }
  void clear_raw();
  // When the byte raw()[offset] came: the moment the poll that found it
  // returned. Throws std::out_of_range past the end.
  std::chrono::steady_clock::time_point arrival(std::size_t offset) const;

  // The raw waitpid status once the child has exited; nullopt if it still
  // runs after timeout_ms.
  std::optional<int> wait_exit(int timeout_ms = kPatienceMs);
  bool exited() const { return status_.has_value(); }
  void kill(int sig);
  pid_t pid() const { return pid_; }

  // Hangs up the terminal, as closing the terminal window does. After this
  // the screen no longer changes and slave_modes() fails.
  void close_master();

  // The terminal's modes now (the harness keeps the slave side open, so this
  // works after the child has exited) and before the child started.
  termios slave_modes() const;
  // Sets them, as a shell sets its own while the program is stopped.
  void set_slave_modes(const termios& modes);
  const termios& modes_before() const { return modes_before_; }

 private:
  struct Hooks;
  struct VTermFree {
    void operator()(VTerm* vt) const;
  };

  bool read_for(int timeout_ms);
  void pump_once(int timeout_ms);
  bool read_all();
  void note_exit(int status);
  void feed(const char* bytes, std::size_t size);
  void flush_replies();

  int columns_;
  int rows_;
  detail::Fd master_;
  detail::Fd slave_;
  termios modes_before_{};
  std::unique_ptr<VTerm, VTermFree> vt_;
  VTermScreen* screen_ = nullptr;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string raw_;
  // Offset in raw_ where each read began, and when its poll returned.
  std::vector<std::pair<std::size_t, std::chrono::steady_clock::time_point>> arrivals_;
  std::string replies_;
  bool cursor_visible_ = true;
  int bells_ = 0;
};

}  // namespace harness
