// How light servisy is: its start-up, memory, bytes on the wire, idle CPU,
// key echo and timer, and what many players cost a machine, each beside
// what the least program could do (the floor program in C, bench/floor.c,
// or the text itself). One run measures all and prints one table.
//
//   servisy_bench [--full-timer] [--ticks N] [--runs N] [--players N] [--strict]
//
// --full-timer lets the countdown run its whole 180 ticks (three minutes);
// otherwise it is stopped after --ticks (15). --runs is the number of piped
// start-ups of each program, --players the number of sessions of each run
// side by side (200). --strict makes a missed target exit 1.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driving.h"
#include "escapes.h"
#include "proc.h"
#include "pty_terminal.h"
#include "run_piped.h"
#include "texts.h"
#include "waiting.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options {
  bool full_timer = false;
  int ticks = 15;
  int runs = 301;
  int menu_keys = 100;  // and the 1 that starts the guessing game
  int digit_keys = 101;
  int players = 200;
  bool strict = false;
};

// ---------------------------------------------------------------------------
// The program's texts (harness/texts.h) as the terminal gets them.

const std::string greeting_end = texts::greeting("Ivan") + "\n";
const std::string menu_lines = texts::menu_bytes();
constexpr std::size_t date_line_size = 25;  // "Tue Dec 22 10:00:00 2026\n"
const std::string menu_end_wire = texts::kBottomRule + "\r\n";
const std::string continue_prompt = texts::kContinue + "\r\n";
const std::string guess_line1 = "\n\r" + texts::kGuessLine1 + "\n\r";
const std::string& guess_line2 = texts::kGuessLine2;
const std::string guess_prompt = "\n\r->";
const std::string& timer_intro = texts::kInstruction;

// The program (or the floor) with colours on whatever the caller's NO_COLOR.
harness::Child program(const char* path) { return harness::Child{.argv = {path}, .unset_env = {"NO_COLOR"}}; }

// ---------------------------------------------------------------------------
// Figures and the report.

struct Row {
  std::string figure, value, floor, ratio, target;
  int met;  // 1 met, 0 missed, -1 no target
};
std::vector<Row> rows;
std::vector<std::string> notes;

[[gnu::format(printf, 1, 2)]] std::string fmt(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

void row(std::string figure, std::string value, std::string floor, std::string ratio, std::string target, int met) {
  rows.push_back({std::move(figure), std::move(value), std::move(floor), std::move(ratio), std::move(target), met});
}

std::string ratio_text(double value, double floor) { return floor > 0 ? fmt("%.2fx", value / floor) : "-"; }

double ms_of(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

[[noreturn]] void broken(const std::string& what) { throw std::runtime_error("bench: " + what); }

// Reads until `text` appears in the bytes at or after offset `from`: its
// offset.
std::size_t expect(harness::Terminal& child, std::string_view text, std::size_t from, const std::string& what,
                   int timeout_ms = harness::kPatienceMs) {
  std::optional<std::size_t> at;
  child.wait_until(
      [&] {
        std::size_t p = child.raw().find(text, from);
        if (p != std::string::npos) at = p;
        return at.has_value();
      },
      timeout_ms);
  if (!at) broken("no " + what + " on the terminal; its last bytes: \"" + harness::visible(child.raw()) + "\"");
  return *at;
}

void expect_clean_exit(std::optional<int> status, const std::string& who) {
  if (!status) broken(who + " did not exit");
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) broken(who + " ended with raw status " + std::to_string(*status));
}

// Closes a service with a key, answers the continue prompt, and ends the
// program from the menu that comes back.
void close_and_quit(harness::Terminal& child, std::size_t from, const std::string& service) {
  child.send(" ");
  std::size_t back = expect(child, continue_prompt, from, "prompt to press a key after " + service);
  child.send(" ");
  expect(child, menu_end_wire, back, "menu after " + service);
  child.send("5");
  expect_clean_exit(child.wait_exit(harness::kPatienceMs), "servisy");
}

// CPU used over `ms` of waiting, and whether anything was written meanwhile.
double idle_cpu(harness::Terminal& child, int ms, std::size_t& written) {
  std::size_t before = child.raw().size();
  double start = harness::proc_cpu_ms(child.pid());
  child.pump(ms);
  written = child.raw().size() - before;
  return harness::proc_cpu_ms(child.pid()) - start;
}

// The echo of `key`, sent at a waiting key read: how long it took to come
// back, and its bytes (the key and the colour sequences around it).
struct Echo {
  double ms;
  std::string bytes;
  std::size_t key_at;
};
Echo echo_of(harness::Terminal& child, char key, const std::string& what) {
  std::size_t from = child.raw().size();
  auto sent = Clock::now();
  child.send(std::string_view(&key, 1));
  std::size_t at = expect(child, std::string_view(&key, 1), from, what);
  std::size_t end = harness::on_over_sgr(child.raw(), at + 1);
  return {ms_between(sent, child.arrival(at)), child.raw().substr(from, end - from), at};
}

std::string show(std::string_view bytes) {
  std::string out(1, '"');
  out += harness::escaped(bytes);
  out += '"';
  return out;
}

// ---------------------------------------------------------------------------
// Start-up and memory, through pipes.

// The peak memory of a forked copy of the driver, before any exec: the
// kernel carries it into the child's ru_maxrss, so the programs' figures
// are their own only while they are above it.
long forked_copy_kb() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    long kb = -1;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("VmHWM:", 0) == 0) kb = std::strtol(line.c_str() + 6, nullptr, 10);
    _exit(write(fds[1], &kb, sizeof kb) == sizeof kb ? 0 : 1);
  }
  close(fds[1]);
  long kb = -1;
  if (pid < 0 || read(fds[0], &kb, sizeof kb) != sizeof kb) kb = -1;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return kb;
}

// The output with its date line blanked: both programs show the moment they
// started, which may fall in different seconds.
std::string without_date(const std::string& output) {
  std::string s = output;
  std::size_t at = s.find(greeting_end);
  if (at != std::string::npos && at + greeting_end.size() + date_line_size <= s.size())
    s.replace(at + greeting_end.size(), date_line_size - 1, date_line_size - 1, '#');
  return s;
}

void startup_and_memory(const Options& o) {
  const harness::Child program_child = program(SERVISY_BINARY), floor_child = program(SERVISY_FLOOR);
  const std::string input = "Ivan\n5";
  const std::string expected = without_date(texts::kNamePrompt + "\n" + greeting_end +
                                            std::string(date_line_size - 1, '?') + "\n" + menu_lines + "5");
  // Complete and closed before the program starts; a few seconds at most.
  auto run_one = [&](const harness::Child& child) {
    harness::PipedRun run = harness::run_piped(input, {.child = child, .input_before_start = true});
    if (run.timed_out) broken("the piped run did not end within 5 s");
    return run;
  };
  long driver_kb = forked_copy_kb();
  std::vector<double> times[2], rss[2], ratios;
  constexpr int warm_up = 10;
  for (int i = -warm_up; i < o.runs; ++i) {
    // Alternating which goes first, so that a drift in the machine's load
    // falls on both alike.
    harness::PipedRun run[2];
    int first = i & 1;
    run[first] = run_one(first == 0 ? program_child : floor_child);
    run[1 - first] = run_one(first == 0 ? floor_child : program_child);
    for (int k = 0; k < 2; ++k) {
      const char* who = k == 0 ? "servisy" : "the floor program";
      if (!WIFEXITED(run[k].status) || WEXITSTATUS(run[k].status) != 0)
        broken(std::string(who) + " ended with raw status " + std::to_string(run[k].status));
      if (without_date(run[k].output) != expected)
        broken(std::string(who) + " wrote " + show(run[k].output) + " for \"Ivan\\n5\"");
    }
    if (i < 0) continue;
    for (int k = 0; k < 2; ++k) {
      times[k].push_back(ms_of(run[k].wall));
      rss[k].push_back(static_cast<double>(run[k].usage.ru_maxrss));
    }
    ratios.push_back(ms_of(run[0].wall) / ms_of(run[1].wall));
  }
  double t0 = median(times[0]), t1 = median(times[1]), r = median(ratios);
  row(fmt("start-up, \"Ivan\\n5\" piped (median of %d)", o.runs), fmt("%.3f ms", t0), fmt("%.3f ms", t1),
      fmt("%.2fx", r), "<= 1.20x", r <= 1.2);
  double m0 = median(rss[0]), m1 = median(rss[1]);
  row("peak memory, ru_maxrss (median)", fmt("%.0f kB", m0), fmt("%.0f kB", m1), ratio_text(m0, m1), "<= 1.20x",
      m0 / m1 <= 1.2);
  notes.push_back(fmt("start-up: ratio is the median of %d paired runs (ratio of the medians %.2fx); the floor's "
                      "output is servisy's byte for byte (date line aside)",
                      o.runs, t0 / t1));
  // A figure not above the copy may be the copy's: the program's own peak
  // is at most that.
  auto own = [&](double kb) {
    return kb > static_cast<double>(driver_kb) ? "above it, its own" : "not above it, its own at most that";
  };
  notes.push_back(fmt("memory: a child's ru_maxrss starts from the driver's forked copy, %ld kB here: servisy's "
                      "figure is %s, the floor's %s",
                      driver_kb, own(m0), own(m1)));
}

// ---------------------------------------------------------------------------
// The floor program in the terminal: idle CPU and key echo.

struct FloorPty {
  double idle_ms = 0;
  double menu_echo_ms = 0;
  double digit_echo_ms = 0;
  long menu_writes = 0;  // write calls for one showing of the menu
};

// Write calls the program has made so far.
long writes_of(const harness::Terminal& child) {
  auto calls = harness::proc_write_calls(child.pid());
  if (!calls) broken("no write count in /proc");
  return static_cast<long>(*calls);
}

// Its guessing game: digits of one long number, each echoed as it is typed,
// then three misses and a key back to the menu.
double floor_digit_echo(harness::Terminal& child, const Options& o) {
  child.send("1");
  harness::await(child, "the floor's number prompt", [&] { return harness::at_line_read(child, "->"); });
  std::vector<double> echoes;
  for (int i = 0; i < o.digit_keys; ++i) {
    echoes.push_back(echo_of(child, '7', "echo of a digit from the floor program").ms);
    harness::settle(child);
  }
  std::size_t from = child.raw().size();
  child.send("\r0\r0\r");
  std::size_t closing = expect(child, "knopky...", from, "the floor's closing line");
  harness::settle(child);
  child.send(" ");
  expect(child, menu_end_wire, closing, "the floor's menu after its game");
  harness::settle(child);
  return median(echoes);
}

FloorPty floor_in_terminal(const Options& o) {
  harness::Terminal child(program(SERVISY_FLOOR));
  harness::enter_name(child);
  FloorPty f;
  std::size_t written = 0;
  f.idle_ms = idle_cpu(child, 3000, written);
  std::vector<double> echoes;
  for (int i = 0; i <= o.menu_keys; ++i) {
    long before = writes_of(child);
    Echo e = echo_of(child, 'x', "echo from the floor program");
    echoes.push_back(e.ms);
    expect(child, menu_end_wire, e.key_at, "floor menu");
    harness::settle(child);  // so that the key meets a read that waits
    f.menu_writes = std::max(f.menu_writes, writes_of(child) - before - 1);  // less the echo's own
  }
  f.menu_echo_ms = median(echoes);
  f.digit_echo_ms = floor_digit_echo(child, o);
  child.send("5");
  expect_clean_exit(child.wait_exit(harness::kPatienceMs), "the floor program");
  return f;
}

// ---------------------------------------------------------------------------
// servisy in the terminal: the menu, its key echo, the guessing game.

// Any key but 1..5: echo, error, a second's pause, "press a key", menu.
// The pause makes each sample cost a second, so the keys go round several
// sessions; the next key goes out once the program before is asleep in its
// pause, so that no two are busy at once.
constexpr int kMenuKeySessions = 10;

struct MenuKeys {
  std::vector<double> echo_ms;
  std::string key_echo, menu_wire;
  long menu_writes = 0;  // the most for one showing
};

// Back from the continue prompt after a wrong key: the key that shows the
// menu again.
void menu_again(harness::Terminal& s, std::size_t key_at, MenuKeys& m) {
  expect(s, continue_prompt, key_at, "prompt to press a key");
  harness::settle(s);
  std::size_t from = s.raw().size();
  long before = writes_of(s);
  s.send(" ");
  std::size_t end = expect(s, menu_end_wire, from, "menu shown again") + menu_end_wire.size();
  if (m.menu_wire.empty()) m.menu_wire = s.raw().substr(from, end - from);
  harness::settle(s);
  m.menu_writes = std::max(m.menu_writes, writes_of(s) - before);
}

MenuKeys menu_key_echoes(harness::Terminal& first, int samples) {
  std::vector<std::unique_ptr<harness::Terminal>> others;
  std::vector<harness::Terminal*> ring{&first};
  for (int i = 1; i < kMenuKeySessions; ++i) {
    others.push_back(std::make_unique<harness::Terminal>(program(SERVISY_BINARY)));
    harness::enter_name(*others.back());
    ring.push_back(others.back().get());
  }
  MenuKeys m;
  while (m.echo_ms.size() < static_cast<std::size_t>(samples)) {
    std::size_t round = std::min(ring.size(), samples - m.echo_ms.size());
    std::vector<std::size_t> key_at;
    for (std::size_t i = 0; i < round; ++i) {
      harness::Terminal& s = *ring[i];
      Echo e = echo_of(s, 'x', "echo of the menu key");
      m.echo_ms.push_back(e.ms);
      if (m.key_echo.empty()) m.key_echo = e.bytes;
      key_at.push_back(e.key_at);
      harness::await(s, "the pause after a wrong key", [&] { return harness::asleep_for(s).has_value(); });
    }
    for (std::size_t i = 0; i < round; ++i) menu_again(*ring[i], key_at[i], m);
  }
  for (auto& s : others) {
    s->send("5");
    expect_clean_exit(s->wait_exit(harness::kPatienceMs), "servisy");
  }
  return m;
}

void menu_and_guessing(const Options& o, const FloorPty& floor) {
  harness::Terminal child(program(SERVISY_BINARY));
  harness::enter_name(child);

  std::size_t written = 0;
  double idle = idle_cpu(child, 3000, written);
  row("idle CPU at the menu, 3 s", fmt("%.3f ms", idle), fmt("%.3f ms", floor.idle_ms), ratio_text(idle, floor.idle_ms),
      "< 20 ms", idle < 20);
  if (written) notes.push_back(fmt("idle at the menu: %zu bytes were written while nothing happened", written));

  MenuKeys keys = menu_key_echoes(child, o.menu_keys);
  std::vector<double>& menu_echo = keys.echo_ms;
  const std::string &key_echo = keys.key_echo, &menu_wire = keys.menu_wire;
  long menu_writes = keys.menu_writes;

  // 1: the guessing game, its opening lines and its prompt.
  Echo e1 = echo_of(child, '1', "echo of the menu key 1");
  menu_echo.push_back(e1.ms);
  const std::string& raw = child.raw();
  std::size_t line2 = expect(child, guess_line2, e1.key_at, "the guessing game's second line");
  std::size_t clear = raw.find("\x1b[2J", e1.key_at);
  if (clear == std::string::npos || clear > line2) broken("no screen clear before the guessing game");
  std::size_t line1_from = clear + 4, line1_to = harness::back_over_sgr(raw, line2);
  std::string line1_wire = raw.substr(line1_from, line1_to - line1_from);
  std::size_t line2_end = harness::on_over_sgr(raw, line2 + guess_line2.size());
  std::size_t arrow = expect(child, "->", line2_end, "the guessing game's prompt");
  harness::settle(child);
  std::size_t prompt_end = harness::on_over_sgr(raw, arrow + 2);
  std::string prompt_wire = raw.substr(line2_end, prompt_end - line2_end);
  if (prompt_end != raw.size()) notes.push_back("guessing game: more bytes after the prompt: " + show(raw.substr(prompt_end)));

  // Digits of one long number, each echoed as it is typed.
  std::vector<double> digit_echo;
  std::string digit_wire;
  for (int i = 0; i < o.digit_keys; ++i) {
    Echo e = echo_of(child, '7', "echo of a digit");
    digit_echo.push_back(e.ms);
    if (i == 0) digit_wire = e.bytes;
    harness::settle(child);
  }
  // Enter ends the number (a miss: it is far above 10), and the prompt comes again.
  std::size_t from = child.raw().size();
  child.send("\r");
  std::size_t again = expect(child, prompt_wire, from, "prompt after Enter");
  std::string enter_wire = raw.substr(from, again - from);

  // Two more misses, then back to the menu and out.
  child.send("0\r");
  expect(child, prompt_wire, again + prompt_wire.size(), "third prompt");
  child.send("0\r");
  expect(child, "knopky...", again, "the guessing game's last line");
  close_and_quit(child, again, "the game");

  double me = median(menu_echo), de = median(digit_echo);
  row(fmt("echo of a menu key (median of %zu)", menu_echo.size()), fmt("%.3f ms", me),
      fmt("%.3f ms", floor.menu_echo_ms), ratio_text(me, floor.menu_echo_ms), "< 2 ms", me < 2);
  row(fmt("echo of a digit, guessing game (median of %zu)", digit_echo.size()), fmt("%.3f ms", de),
      fmt("%.3f ms", floor.digit_echo_ms), ratio_text(de, floor.digit_echo_ms), "< 2 ms", de < 2);
  notes.push_back(fmt("echoes: servisy's menu keys went round %d sessions; the floor's menu key shows its menu "
                      "again, its digit is read at its own \"->\" prompt (medians of %d and %d)",
                      kMenuKeySessions, o.menu_keys + 1, o.digit_keys));

  row("writes: one showing of the menu (most)", fmt("%ld", menu_writes), fmt("%ld", floor.menu_writes),
      ratio_text(static_cast<double>(menu_writes), static_cast<double>(floor.menu_writes)), "1", menu_writes == 1);
  std::size_t menu_text = date_line_size + menu_lines.size();
  row("bytes: one showing of the menu", fmt("%zu B", menu_wire.size()), fmt("%zu B", menu_text),
      ratio_text(static_cast<double>(menu_wire.size()), static_cast<double>(menu_text)), "-", -1);
  notes.push_back(fmt("menu: the terminal's ONLCR adds a \\r to each of its 8 lines; %d colour sequences",
                      harness::count_sgr(menu_wire).total));
  struct Direct {
    const char* figure;
    const std::string& wire;
    std::size_t text;
    bool bare_line_end;  // holds a line end with no character: no colour may wrap it
  } direct[] = {
      {"bytes: echo of a menu key", key_echo, 1, false},
      {"bytes: echo of a digit", digit_wire, 1, false},
      {"bytes: echo of Enter (a bare line end)", enter_wire, 1, true},
      {"bytes: guessing game's first line", line1_wire, guess_line1.size(), true},
      {"bytes: guessing game's prompt \"\\n\\r->\"", prompt_wire, guess_prompt.size(), true},
  };
  for (const Direct& d : direct) {
    harness::SgrCount sgr = harness::count_sgr(d.wire);
    double ratio = static_cast<double>(d.wire.size()) / static_cast<double>(d.text);
    if (d.bare_line_end)
      row(d.figure, fmt("%zu B", d.wire.size()), fmt("%zu B", d.text), fmt("%.2fx", ratio),
          "no SGR at line end", sgr.stray == 0);
    else
      row(d.figure, fmt("%zu B", d.wire.size()), fmt("%zu B", d.text), fmt("%.2fx", ratio), "-", -1);
    notes.push_back(fmt("%s: %s (%d colour sequences, %d not attached to visible text)", d.figure + 7,
                        show(d.wire).c_str(), sgr.total, sgr.stray));
  }
}

// ---------------------------------------------------------------------------
// servisy in the terminal: the countdown.

void countdown(const Options& o) {
  harness::Terminal child(program(SERVISY_BINARY));
  harness::enter_name(child);
  std::size_t from = child.raw().size();
  child.send("3");
  std::size_t intro = expect(child, timer_intro, from, "the countdown's opening");
  Clock::time_point start = child.arrival(intro);
  std::size_t prev_end = intro + timer_intro.size();

  int ticks = o.full_timer ? 180 : o.ticks;
  std::vector<Clock::time_point> at;
  std::vector<double> cpu;
  std::size_t most_bytes = 0, text_bytes = 0;
  std::string tick_wire;
  std::vector<long> writes;
  for (int k = 1; k <= ticks; ++k) {
    char text[32];
    std::snprintf(text, sizeof text, "\n%i:%2i\n", (k - 1) / 60, (k - 1) % 60);
    std::string wire = harness::onlcr(text);
    std::size_t p = expect(child, wire, prev_end, fmt("tick %d", k));
    std::size_t end = p + wire.size();
    cpu.push_back(harness::proc_cpu_ms(child.pid()));
    writes.push_back(writes_of(child));
    at.push_back(child.arrival(prev_end));
    if (end - prev_end > most_bytes) {
      most_bytes = end - prev_end;
      tick_wire = child.raw().substr(prev_end, end - prev_end);
      text_bytes = std::strlen(text);
    }
    prev_end = end;
  }
  child.send("k");
  expect(child, texts::kReveal, prev_end, "the countdown's ending");
  expect(child, "<ENTER>", prev_end, "the countdown's last line");
  close_and_quit(child, prev_end, "the countdown");

  // Writes of one tick: the count read as each tick arrived, so a tick of
  // several writes shows as a step of more than one.
  long most_writes = 0;
  for (std::size_t k = 1; k < writes.size(); ++k) most_writes = std::max(most_writes, writes[k] - writes[k - 1]);
  row("writes: one tick of the countdown (most)", fmt("%ld", most_writes), "-", "-", "1", most_writes == 1);

  // Bytes of one tick.
  row("bytes: one tick of the countdown (largest)", fmt("%zu B", most_bytes), fmt("%zu B", text_bytes),
      ratio_text(static_cast<double>(most_bytes), static_cast<double>(text_bytes)), "<= 20 B", most_bytes <= 20);
  notes.push_back("one tick: " + show(tick_wire));

  // Idle CPU across 3 s of ticking: from tick 2 to tick 5.
  if (ticks >= 5) {
    double used = cpu[4] - cpu[1];
    row("idle CPU in the countdown, 3 s (ticks 2-5)", fmt("%.3f ms", used), "-", "-", "< 20 ms", used < 20);
  }
  if (ticks >= 3) {
    double seconds = ms_between(at[1], at.back()) / 1000;
    notes.push_back(fmt("countdown CPU over ticks 2-%d: %.3f ms in all, %.3f ms per 3 s", ticks,
                        cpu.back() - cpu[1], (cpu.back() - cpu[1]) * 3 / seconds));
  }

  // Spacing: the first tick from the opening, each from the one before.
  std::vector<double> gaps;
  Clock::time_point prev = start;
  for (auto t : at) {
    gaps.push_back(ms_between(prev, t));
    prev = t;
  }
  double lo = *std::min_element(gaps.begin(), gaps.end()), hi = *std::max_element(gaps.begin(), gaps.end());
  double worst = std::max(1000 - lo, hi - 1000) / 10;  // in % of a second
  row(fmt("timer: tick spacing, median of %d", ticks), fmt("%.3f ms", median(gaps)), "1000 ms",
      fmt("%.4fx", median(gaps) / 1000), "each within 1%", worst <= 1);
  notes.push_back(fmt("tick spacing: %.3f .. %.3f ms, worst %.3f%% off", lo, hi, worst));
  double whole = ms_between(start, at.back());
  double off = (whole - ticks * 1000.0) / (ticks * 10.0);
  row(fmt("timer: %d ticks in all%s", ticks, o.full_timer ? " (full run)" : ""), fmt("%.1f ms", whole),
      fmt("%d ms", ticks * 1000), fmt("%.5fx", whole / (ticks * 1000.0)), "within 0.5%", off <= 0.5 && off >= -0.5);
  notes.push_back(fmt("timer: %s; %d ticks took %+.1f ms (%+.3f%%) more than %d s", o.full_timer
                      ? "full run of 180 ticks" : "short run (make bench-timer for the full 180 ticks)",
                      ticks, whole - ticks * 1000.0, off, ticks));
}

// ---------------------------------------------------------------------------
// Many players on one machine: sessions of servisy and of the floor side by
// side, each in its own terminal, all at the menu and then all in the
// countdown. Memory is each session's share of what it maps (PSS), CPU is
// what the sessions used over one span of wall time, the same span for both.

using Sessions = std::vector<std::unique_ptr<harness::Terminal>>;

// Each terminal holds two descriptors in the driver.
void allow_descriptors(int terminals) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) broken("no descriptor limit");
  rlim_t need = static_cast<rlim_t>(terminals) * 2 + 64;
  if (limit.rlim_cur >= need) return;
  limit.rlim_cur = std::min(need, limit.rlim_max);
  if (setrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur < need)
    broken(fmt("%d terminals need %lu descriptors; the hard limit is %lu", terminals, static_cast<unsigned long>(need),
               static_cast<unsigned long>(limit.rlim_max)));
}

long pss_kb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line))
    if (line.rfind("Pss:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  broken("no Pss in the smaps_rollup of process " + std::to_string(pid));
}

double pss_per_session(const Sessions& sessions) {
  double kb = 0;
  for (const auto& s : sessions) kb += static_cast<double>(pss_kb(s->pid()));
  return kb / static_cast<double>(sessions.size());
}

double cpu_ms(const Sessions& sessions) {
  double ms = 0;
  for (const auto& s : sessions) ms += harness::proc_cpu_ms(s->pid());
  return ms;
}

// Started together, then each driven to its menu; a failure on the way
// leaves the destructors to kill and reap every one.
void start_at_menu(Sessions& sessions, int count, const char* path) {
  for (int i = 0; i < count; ++i) sessions.push_back(std::make_unique<harness::Terminal>(program(path)));
  for (auto& s : sessions) harness::enter_name(*s);
}

// Menu key 3, and the first tick on each screen: the row under the
// countdown's text shows "0: 0".
void start_countdowns(Sessions& sessions) {
  for (auto& s : sessions) {
    s->clear_raw();
    s->send("3");
  }
  for (auto& s : sessions)
    harness::await(*s, "a tick of the countdown", [&] { return s->row(4).starts_with("0:"); });
}

// Ticks each session showed since its raw bytes were cleared: the fewest.
std::size_t fewest_ticks(Sessions& sessions) {
  std::size_t fewest = SIZE_MAX;
  for (auto& s : sessions) {
    s->read_pending();
    fewest = std::min(fewest, harness::count(s->raw(), "\x1b[3;1H"));
  }
  return fewest;
}

// What each terminal has shown so far read and put aside, so that what
// comes after is what the span brought.
void read_and_clear(Sessions& sessions) {
  for (auto& s : sessions) {
    s->read_pending();
    s->clear_raw();
  }
}

struct Span {
  double servisy_ms, floor_ms, seconds;
};

// CPU the sessions used over `ms` of wall time. The terminals are not read
// meanwhile: no program writes enough in it to fill one.
Span cpu_over(Sessions& servisy, Sessions& floor, int ms) {
  read_and_clear(servisy);
  read_and_clear(floor);
  auto start = Clock::now();
  double servisy_before = cpu_ms(servisy), floor_before = cpu_ms(floor);
  timespec span{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&span, &span) != 0 && errno == EINTR) {
  }
  double servisy_after = cpu_ms(servisy), floor_after = cpu_ms(floor);
  return {servisy_after - servisy_before, floor_after - floor_before, ms_between(start, Clock::now()) / 1000};
}

void players_rows(const char* where, int count, const double pss[2], const Span& span) {
  row(fmt("PSS per session, %d %s", count, where), fmt("%.0f kB", pss[0]), fmt("%.0f kB", pss[1]),
      ratio_text(pss[0], pss[1]), "<= 1.20x", pss[0] <= 1.2 * pss[1]);
  double per[2] = {span.servisy_ms, span.floor_ms};
  for (double& p : per) p = p * 1000 / count / span.seconds;  // microseconds a second
  row(fmt("CPU a second per session, %d %s", count, where), fmt("%.2f us", per[0]), fmt("%.2f us", per[1]),
      ratio_text(per[0], per[1]), "<= 1.20x", per[0] <= 1.2 * per[1]);
}

// Every session ticked through the span: a second's tick at most missed
// at either end.
void check_ticking(Sessions& servisy, Sessions& floor, const Span& span) {
  std::size_t fewest = std::min(fewest_ticks(servisy), fewest_ticks(floor));
  if (static_cast<double>(fewest) < span.seconds - 1)
    broken(fmt("a session showed only %zu ticks over %.1f s of the countdown", fewest, span.seconds));
}

void many_players(const Options& o) {
  allow_descriptors(2 * o.players);
  Sessions servisy, floor;
  start_at_menu(servisy, o.players, SERVISY_BINARY);
  start_at_menu(floor, o.players, SERVISY_FLOOR);
  double pss[2] = {pss_per_session(servisy), pss_per_session(floor)};
  Span at_menu = cpu_over(servisy, floor, 5000);
  players_rows("at the menu", o.players, pss, at_menu);

  start_countdowns(servisy);
  start_countdowns(floor);
  pss[0] = pss_per_session(servisy);
  pss[1] = pss_per_session(floor);
  Span ticking = cpu_over(servisy, floor, 10000);
  check_ticking(servisy, floor, ticking);
  players_rows("in countdown", o.players, pss, ticking);
  notes.push_back(fmt("players: %d sessions of each program side by side, each in its own terminal; PSS from "
                      "smaps_rollup; CPU over the same %.1f s at the menu and %.1f s of ticks",
                      o.players, at_menu.seconds, ticking.seconds));
}

// ---------------------------------------------------------------------------

std::string cpu_model() {
  std::ifstream info("/proc/cpuinfo");
  std::string line;
  while (std::getline(info, line))
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  return "unknown CPU";
}

std::string load_average() {
  std::ifstream load("/proc/loadavg");
  std::string one, five, fifteen;
  load >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

int print_report(const Options& o) {
  std::printf("%-48s %12s %12s %9s %-18s %s\n", "figure", "servisy", "floor", "ratio", "target", "met");
  std::printf("%s\n", std::string(108, '-').c_str());
  int missed = 0;
  for (const Row& r : rows) {
    const char* met = r.met < 0 ? "-" : r.met ? "yes" : "NO";
    if (r.met == 0) ++missed;
    std::printf("%-48s %12s %12s %9s %-18s %s\n", r.figure.c_str(), r.value.c_str(), r.floor.c_str(), r.ratio.c_str(),
                r.target.c_str(), met);
  }
  std::printf("\n");
  for (const std::string& n : notes) std::printf("  %s\n", n.c_str());
  std::printf("\n%s: %d of %zu targets missed\n", missed ? "MISSED" : "all targets met", missed,
              static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.met >= 0; })));
  return missed && o.strict ? 1 : 0;
}

int positive(const char* text) {
  int n = std::atoi(text);
  if (n <= 0) throw std::invalid_argument(std::string("not a positive number: ") + text);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    for (int i = 1; i < argc; ++i) {
      std::string a = argv[i];
      if (a == "--full-timer") o.full_timer = true;
      else if (a == "--strict") o.strict = true;
      else if (a == "--ticks" && i + 1 < argc) o.ticks = std::min(180, positive(argv[++i]));
      else if (a == "--runs" && i + 1 < argc) o.runs = positive(argv[++i]);
      else if (a == "--players" && i + 1 < argc) o.players = positive(argv[++i]);
      else throw std::invalid_argument("unknown argument " + a);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\nusage: %s [--full-timer] [--ticks N] [--runs N] [--players N] [--strict]\n", e.what(),
                 argv[0]);
    return 2;
  }
  std::printf("servisy benchmark: %s\nmachine: %ld CPUs, %s; load average %s\ntimer: %s\n\n", SERVISY_BINARY,
              sysconf(_SC_NPROCESSORS_ONLN), cpu_model().c_str(), load_average().c_str(),
              o.full_timer ? "full run, 180 ticks (3 minutes)" : fmt("short run, %d ticks", o.ticks).c_str());
  std::fflush(stdout);
  try {
    startup_and_memory(o);  // first, while the driver is at its smallest
    FloorPty floor = floor_in_terminal(o);
    menu_and_guessing(o, floor);
    countdown(o);
    many_players(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  return print_report(o);
}
