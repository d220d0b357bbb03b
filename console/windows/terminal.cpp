// The Windows console: its modes and cursor, taken at the start and given
// back on every way out (the end, Ctrl+C, Ctrl+Break, the window closed, a
// crash); the keys of ReadConsoleInputW as an xterm's bytes; the write loop
// for a pipe or a file. The only file that knows the console's modes.
#include "console/windows/terminal.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "console/platform.h"
#include "console/windows/key_bytes.h"

namespace servisy {
namespace {

HANDLE input = INVALID_HANDLE_VALUE, output = INVALID_HANDLE_VALUE;
bool keyboard_console = false;
OutputTaken taken;

// The console as it was found, put back by terminal_restore.
DWORD input_mode = 0;
CONSOLE_CURSOR_INFO cursor{};
bool cursor_known = false;

// Read by the control handler, which runs on a thread of its own.
std::atomic<bool> active{false};

// The first way the input or the output really failed.
const char* failed_call = nullptr;
DWORD failed_error = 0;

void note_failure(const char* call, DWORD error) {
  if (failed_call) return;
  failed_call = call;
  failed_error = error;
}

SRWLOCK console_lock = SRWLOCK_INIT;

KeyTranslation translation;
std::string keys_left;  // translated bytes that did not fit the last read

// Writes all of bytes to a pipe or a file; false when it could not.
bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD wrote = 0;
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 16));
    if (!WriteFile(output, bytes.data(), n, &wrote, nullptr)) {
      DWORD error = GetLastError();
      // A reader that went away is an end, not a failure.
      if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE) note_failure("write the output", error);
      return false;
    }
    bytes.remove_prefix(wrote);
  }
  return true;
}

// Ctrl+C and Ctrl+Break end the program as they would have, the window
// closed or the session ending too: the console given back first. Then it
// ends at once, as a signal ends it: the main thread may be stopped in the
// middle of anything, so nothing else of the program runs.
BOOL WINAPI on_control(DWORD event) {
  terminal_restore();
  TerminateProcess(GetCurrentProcess(), event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? STATUS_CONTROL_C_EXIT : 1);
  return TRUE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  terminal_restore();
  return EXCEPTION_CONTINUE_SEARCH;  // and Windows reports it as it would
}

// The keys that have come, translated; false when reading failed.
bool take_events() {
  INPUT_RECORD records[64];
  DWORD got = 0;
  if (!ReadConsoleInputW(input, records, 64, &got)) {
    note_failure("read the input", GetLastError());
    return false;
  }
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType != KEY_EVENT) continue;  // the mouse, the focus, a resize
    const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    keys_left += key_bytes({key.bKeyDown != 0, key.wVirtualKeyCode, static_cast<char16_t>(key.uChar.UnicodeChar),
                            key.dwControlKeyState, key.wRepeatCount},
                           translation);
  }
  return true;
}

long give_keys(char* into, std::size_t room) {
  std::size_t n = std::min(room, keys_left.size());
  keys_left.copy(into, n);
  keys_left.erase(0, n);
  return static_cast<long>(n);
}

long read_console(char* into, std::size_t room, int timeout_ms) {
  long long end = monotonic_ns() + std::max(timeout_ms, 0) * 1000000LL;
  for (;;) {
    if (!keys_left.empty()) return give_keys(into, room);
    if (timeout_ms >= 0) {
      long long left_ns = std::max(0LL, end - monotonic_ns());
      auto left = static_cast<DWORD>((left_ns + 999999) / 1000000);
      DWORD woke = WaitForSingleObject(input, left);
      if (woke == WAIT_TIMEOUT) return 0;
      if (woke != WAIT_OBJECT_0) {
        note_failure("read the input", GetLastError());
        return -1;
      }
    }
    if (!take_events()) return -1;
  }
}

// A pipe or a file. Only a look at a pipe can be had without waiting; a
// wait with a time-out reads as a blocking read would (nothing but the
// keyboard asks for one).
long read_stream(char* into, std::size_t room, int timeout_ms) {
  if (timeout_ms == 0 && GetFileType(input) == FILE_TYPE_PIPE) {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
      DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE) return -1;  // the writer has gone: the end of input
      note_failure("read the input", error);
      return -1;
    }
    if (available == 0) return 0;
  }
  DWORD got = 0;
  if (!ReadFile(input, into, static_cast<DWORD>(std::min<std::size_t>(room, 1 << 16)), &got, nullptr)) {
    DWORD error = GetLastError();
    if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) note_failure("read the input", error);
    return -1;
  }
  return got > 0 ? static_cast<long>(got) : -1;
}

}  // namespace

void terminal_start() {
  failed_call = nullptr;
  failed_error = 0;
  translation = {};
  keys_left.clear();
  input = GetStdHandle(STD_INPUT_HANDLE);
  output = GetStdHandle(STD_OUTPUT_HANDLE);
  keyboard_console = GetConsoleMode(input, &input_mode) != 0;
  taken = {};
  taken.handle = output;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  taken.console = GetConsoleScreenBufferInfo(output, &info) != 0;
  if (taken.console) taken.origin = {info.srWindow.Left, info.srWindow.Top};
  cursor_known = taken.console && GetConsoleCursorInfo(output, &cursor);
  SetConsoleCtrlHandler(on_control, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  active = true;
  if (keyboard_console) {
    // Keys one at a time, no echo; Ctrl+C still ends the program. Quick
    // Edit stays as the user set it.
    DWORD mode = input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                                  ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
    SetConsoleMode(input, mode | ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS);
  }
}

// The screen is given back through the console's own calls: no bytes.
void set_terminal_restore_bytes(const char*, const char*) {}

void terminal_restore() {
  // The lock, or after a short wait not: a crash in the middle of a
  // drawing holds it for good.
  bool locked = false;
  for (int i = 0; i < 100 && !(locked = TryAcquireSRWLockExclusive(&console_lock)); ++i) Sleep(1);
  struct Unlock {
    bool locked;
    ~Unlock() {
      if (locked) ReleaseSRWLockExclusive(&console_lock);
    }
  } unlock{locked};
  if (!active.exchange(false)) return;
  if (cursor_known) {
    SetConsoleCursorInfo(output, &cursor);
    // and the cursor put where it stands, so that a console that draws
    // lazily (wine's, on a terminal) shows it before the program is gone
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(output, &info)) SetConsoleCursorPosition(output, info.dwCursorPosition);
  }
  if (keyboard_console) SetConsoleMode(input, input_mode);
}

bool keyboard_is_interactive() { return keyboard_console; }

// A console process is never stopped; its cells are written whole, so the
// window's width does not change where text wraps.
bool terminal_taken_again() { return false; }
bool terminal_resized() { return false; }

// No terminal settings to read; Ctrl+Z on an empty line is the end of
// input, as in every Windows console program.
EditKeys terminal_edit_keys() {
  EditKeys keys;
  keys.end_of_file = 0x1a;
  return keys;
}

std::string terminal_failure() {
  if (!failed_call) return "";
  char text[256] = "";
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, failed_error,
                           MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, sizeof text, nullptr);
  std::string why(text, n);
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r' || why.back() == '.' || why.back() == ' '))
    why.pop_back();
  if (why.empty()) why = "error " + std::to_string(failed_error);
  return std::string("cannot ") + failed_call + ": " + why;
}

long read_keyboard(char* into, std::size_t room, int timeout_ms) {
  return keyboard_console ? read_console(into, room, timeout_ms) : read_stream(into, room, timeout_ms);
}

OutputTaken output_taken() { return taken; }

ConsoleHeld::ConsoleHeld() { AcquireSRWLockExclusive(&console_lock); }
ConsoleHeld::~ConsoleHeld() { ReleaseSRWLockExclusive(&console_lock); }

bool console_is_ours() { return active; }

bool stream_write(std::string_view bytes) { return write_all(bytes); }

void note_output_failure() { note_failure("write the output", GetLastError()); }

}  // namespace servisy
