/*
 * Runs a child on the slave side of a pseudo-terminal and passes what it writes to libvterm, whose
 * screen the row, cell and cursor calls read. There is no background thread: output moves when a
 * wait, a pump, a send that has to wait or read_pending() reads the master side. The bytes go to
 * raw_, with their times in arrivals_, and to libvterm, whose answers gather in replies_ and
 * return to the child as input. The same calls reap the child, and status_ is set after its last
 * output is read.
 */
#include "pty_terminal.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include "faketime.h"

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;
using detail::ms_until;

// Takes the reason from errno, so it must be called right after the failed call, before anything
// else can change errno.
[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), std::string("harness: ") + what);
}

// Appends one code point as one to four UTF-8 bytes, the top bits in the lead byte and six in each
// byte after it: U+2500 becomes E2 94 80.
void append_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A cell holds a base character and any combining marks, ended by a zero. An empty one becomes a
// blank, so that the text of a row keeps its columns.
std::string cell_text(const VTermScreenCell& cell) {
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) append_utf8(text, cell.chars[i]);
  return text.empty() ? " " : text;
}

// The default flags must be tested first: a default colour may also carry
// the indexed tag.
Colour colour_of(const VTermColor& colour, bool foreground) {
  bool is_default = foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (is_default) return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return palette(colour.indexed.idx);
  // A direct RGB colour: not the default, yet without a palette index, so all RGB colours compare
  // equal.
  return {false, -1};
}

void check_position(int row, int col, int rows, int columns) {
  if (row < 1 || row > rows || col < 1 || col > columns)
    throw std::out_of_range("harness: no cell at row " + std::to_string(row) + ", column " + std::to_string(col));
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Colour& colour) {
  if (colour.is_default) return out << "default";
  if (colour.index < 0) return out << "rgb";
  return out << "palette(" << colour.index << ")";
}

std::ostream& operator<<(std::ostream& out, const Pos& pos) {
  return out << "{row " << pos.row << ", col " << pos.col << "}";
}

// The callbacks libvterm makes while it takes in bytes. `user` is the Terminal given at
// registration, and being nested lets them change its private fields.
struct Terminal::Hooks {
  static int bell(void* user) {
    ++static_cast<Terminal*>(user)->bells_;
    return 1;
  }
  // Must return 1, or the screen layer drops the property (alternate screen).
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Terminal*>(user)->cursor_visible_ = value->boolean;
    return 1;
  }
  // Answers are just collected here, in the middle of feed(); flush_replies() writes them once the
  // reading is done.
  static void output(const char* bytes, std::size_t size, void* user) {
    static_cast<Terminal*>(user)->replies_.append(bytes, size);
  }
  // The slots follow libvterm's order, with settermprop fourth and bell fifth; a null slot is an
  // event not listened to. The table is static because libvterm keeps a pointer to it.
  static constexpr VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &settermprop, &bell, nullptr, nullptr, nullptr,
  };
};

void Terminal::VTermFree::operator()(VTerm* vt) const { vterm_free(vt); }

Terminal::Terminal(const Child& child, int columns, int rows) : columns_(columns), rows_(rows) {
  // Made before the fork, so that the child has nothing left to prepare when it calls
  // exec_in_child().
  detail::ExecImage image(child);
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) fail("openpty");
  master_.reset(master);
  slave_.reset(slave);
  // Read before the fork, while the child cannot have changed the modes yet.
  if (tcgetattr(slave, &modes_before_) != 0) fail("tcgetattr");

  vt_.reset(vterm_new(rows_, columns_));
  if (!vt_) throw std::runtime_error("harness: vterm_new failed");
  vterm_set_utf8(vt_.get(), 1);
  vterm_output_set_callback(vt_.get(), &Hooks::output, this);
  screen_ = vterm_obtain_screen(vt_.get());
  // Without this libvterm has no second buffer, and a program's switch to the alternate screen
  // would have no effect.
  vterm_screen_enable_altscreen(screen_, 1);
  // Registered before the reset, so that the properties the reset announces reach the hooks.
  vterm_screen_set_callbacks(screen_, &Hooks::callbacks, this);
  vterm_screen_reset(screen_, 1);
  // read_all() reads until EAGAIN and send() counts on it when the input is full; on a blocking
  // descriptor both would hang.
  detail::set_nonblocking(master);

  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    // The order matters: only a session leader without a controlling terminal can take one, and
    // setsid() makes the child that. _exit leaves without running the parent's exit handlers or
    // flushing its copied buffers.
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) < 0) _exit(126);
    for (int fd = 0; fd < 3; ++fd)
      if (dup2(slave, fd) < 0) _exit(126);
    image.exec_in_child();
  }
}

Terminal::~Terminal() {
  // Once status_ is set the child has been reaped and its pid may belong to another process, so
  // nothing is signalled. Otherwise both the group and the pid are killed, since a child that has
  // not yet reached setsid() has no group of its own.
  if (status_) return;
  // The whole session's group, so that grandchildren do not linger.
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  // Reaped before the files are removed, because forget_faketime_files() is for a process that has
  // ended.
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  forget_faketime_files(pid_);
}

void Terminal::resize(int columns) {
  // What the child wrote for the old width is laid out at that width first. libvterm then gets the
  // new size before the kernel does, so that the redraw SIGWINCH brings meets a screen already
  // resized.
  read_pending();
  columns_ = columns;
  vterm_set_size(vt_.get(), rows_, columns_);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(columns_);
  if (ioctl(master_.get(), TIOCSWINSZ, &size) != 0) fail("TIOCSWINSZ");
}

void Terminal::send(std::string_view keys) {
  // The limit is on five seconds without progress, not on the whole text: each accepted piece
  // starts it again.
  auto give_up = Clock::now() + std::chrono::seconds(5);
  while (!keys.empty()) {
    if (!master_) throw std::logic_error("harness: send after close_master");
    ssize_t n = write(master_.get(), keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<std::size_t>(n));
      give_up = Clock::now() + std::chrono::seconds(5);
    } else if (n < 0 && errno == EAGAIN) {
      // The child reads slower than we type; let it write meanwhile.
      if (Clock::now() > give_up) throw std::runtime_error("harness: the terminal takes no more input");
      pump_once(10);
    } else if (n < 0 && errno != EINTR) {
      fail("write to the terminal");
    }
  }
}

bool Terminal::keys_unread() const {
  // Polls the slave side, the end the program reads from, with a zero time-out, so the keys are
  // seen but not taken.
  pollfd p{slave_.get(), POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

bool Terminal::wait_for(std::string_view text, int timeout_ms) {
  return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout_ms);
}

bool Terminal::wait_row(int r, std::string_view text, int timeout_ms) {
  check_position(r, 1, rows_, columns_);
  return wait_until([&] { return row(r) == text; }, timeout_ms);
}

bool Terminal::wait_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // Tested before the exit and the deadline, so a condition met by the last output still counts,
    // and a time-out of 0 still gets one look.
    if (done()) return true;
    // pump_once has read everything the child wrote before it exited.
    if (status_) return false;
    int left = ms_until(deadline);
    if (left == 0) return false;
    // At most 10 ms at a time, since a condition may turn true without any output, such as the
    // child blocking in a read.
    pump_once(std::min(left, 10));
  }
}

void Terminal::pump(int ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (int left = ms; left > 0; left = ms_until(deadline)) pump_once(std::min(left, 10));
}

std::string Terminal::row(int r) const {
  check_position(r, 1, rows_, columns_);
  std::string text;
  for (int col = 0; col < columns_;) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{r - 1, col}, &cell);
    text += cell_text(cell);
    // A wide character fills two columns; stepping by its width keeps the second from being added
    // as a cell of its own.
    col += std::max(1, static_cast<int>(cell.width));
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Terminal::screen_text() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += row(r) + '\n';
  return text;
}

Cell Terminal::cell(int r, int col) const {
  check_position(r, col, rows_, columns_);
  VTermScreenCell raw_cell{};
  vterm_screen_get_cell(screen_, VTermPos{r - 1, col - 1}, &raw_cell);
  Cell out;
  out.text = cell_text(raw_cell);
  out.fg = colour_of(raw_cell.fg, true);
  out.bg = colour_of(raw_cell.bg, false);
  out.bold = raw_cell.attrs.bold;
  out.blink = raw_cell.attrs.blink;
  out.reverse = raw_cell.attrs.reverse;
  return out;
}

Pos Terminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
  // libvterm counts from 0, Pos from 1.
  return {pos.row + 1, pos.col + 1};
}

std::optional<int> Terminal::wait_exit(int timeout_ms) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // One look before the clock is consulted, so that a child already gone is noticed even with a
  // time-out of 0.
  pump_once(0);
  while (!status_) {
    int left = ms_until(deadline);
    if (left == 0) break;
    pump_once(std::min(left, 10));
  }
  return status_;
}

void Terminal::kill(int sig) {
  if (!status_) ::kill(pid_, sig);
}

void Terminal::close_master() { master_.reset(); }

void Terminal::set_slave_modes(const termios& modes) {
  if (tcsetattr(slave_.get(), TCSANOW, &modes) != 0) fail("tcsetattr");
}

termios Terminal::slave_modes() const {
  termios modes{};
  if (tcgetattr(slave_.get(), &modes) != 0) fail("tcgetattr on the slave");
  return modes;
}

bool Terminal::read_for(int timeout_ms) {
  if (!master_) {
    // With the master closed there is nothing to read, but the time is still spent, so that loops
    // such as pump() keep their length and do not spin.
    if (timeout_ms > 0) poll(nullptr, 0, timeout_ms);
    return false;
  }
  pollfd p{master_.get(), POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  return read_all();
}

// A read that finds nothing has made the kernel pass on what the child
// wrote before (n_tty flushes its pending input first), so EAGAIN here
// means every byte written so far has been read.
bool Terminal::read_all() {
  if (!master_) return false;
  // One time for all the chunks of this call, taken before the first read to stay close to when
  // the poll returned.
  auto now = Clock::now();
  bool got = false;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(master_.get(), buffer, sizeof buffer);
    if (n > 0) {
      // Noted before feed() appends, so the size is the offset of the chunk's first byte: reads of
      // 100 and 20 bytes into an empty raw_ give 0 and 100.
      arrivals_.emplace_back(raw_.size(), now);
      feed(buffer, static_cast<std::size_t>(n));
      got = true;
    } else if (!(n < 0 && errno == EINTR)) {
      return got;  // EAGAIN: all read for now; EIO: hung up
    }
  }
}

void Terminal::read_pending() {
  // Unlike pump_once(), does not ask poll first; the read itself finds out whether anything is
  // there.
  read_all();
  flush_replies();
  if (status_) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) note_exit(status);
}

void Terminal::clear_raw() {
  raw_.clear();
  // The offsets count from the start of raw_, so the two must be emptied together.
  arrivals_.clear();
}

Clock::time_point Terminal::arrival(std::size_t offset) const {
  if (offset >= raw_.size()) throw std::out_of_range("harness: no byte at offset " + std::to_string(offset) + " yet");
  // Finds the first chunk that starts after the offset; the one before it holds the byte. With
  // chunks at 0 and 100, offset 99 gives the first and 100 the second. A byte in raw_ means there
  // is a chunk at 0, so prev is valid.
  auto it = std::upper_bound(arrivals_.begin(), arrivals_.end(), offset,
                             [](std::size_t o, const auto& chunk) { return o < chunk.first; });
  return std::prev(it)->second;
}

void Terminal::pump_once(int timeout_ms) {
  read_for(timeout_ms);
  flush_replies();
  if (status_) return;
  int status = 0;
  // WNOHANG gives 0 while the child runs. A match has reaped it, and the status_ test above keeps
  // waitpid from being called for that pid again.
  if (waitpid(pid_, &status, WNOHANG) == pid_) note_exit(status);
}

void Terminal::note_exit(int status) {
  // The pty may still pass on the child's last writes; read until it is quiet.
  while (read_for(50)) {
  }
  // Set after the drain, so that whoever sees exited() also has the output read there on the
  // screen and in raw_.
  status_ = status;
  forget_faketime_files(pid_);
}

void Terminal::feed(const char* bytes, std::size_t size) {
  raw_.append(bytes, size);
  // The hooks run inside this call, so bells_, cursor_visible_ and replies_ are up to date when it
  // returns.
  vterm_input_write(vt_.get(), bytes, size);
}

// The terminal's answers (cursor position reports and such) go back as input.
void Terminal::flush_replies() {
  while (!replies_.empty() && master_) {
    ssize_t n = write(master_.get(), replies_.data(), replies_.size());
    if (n > 0) {
      // A write may take part of the answers; the rest stays in front, in order, for the next
      // round.
      replies_.erase(0, static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EINTR) {
      return;  // EAGAIN: try again on the next pump
    }
  }
}

}  // namespace harness
