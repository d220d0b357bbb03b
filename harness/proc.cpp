/*
 * Answers questions about another process from its /proc files and its CPU clock, reading afresh
 * on each call and keeping no state. current_syscall() gives the number and raw arguments of the
 * call a process is in, and the stdin and sleep checks interpret them. Where an argument is an
 * address, read_memory() fetches the struct behind it from that process. The process runs on
 * meanwhile, so an answer describes a moment that may already be over.
 */
#include "proc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace harness {
namespace {

std::string proc_path(pid_t pid, const char* what) { return "/proc/" + std::to_string(pid) + "/" + what; }

// Reads size bytes at addr in the process's memory (the harness is its
// ancestor, or root, so the kernel lets it).
bool read_memory(pid_t pid, std::uint64_t addr, void* out, std::size_t size) {
  // In the mem file the offset is the virtual address itself, so an address that is not mapped
  // makes pread fail, and a short read counts as failure too.
  int fd = open(proc_path(pid, "mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = pread(fd, out, size, static_cast<off_t>(addr));
  close(fd);
  return n == static_cast<ssize_t>(size);
}

// `fds` is an address in the other process, not here, so the pollfd has to be copied over before
// its fd can be looked at.
bool polls_stdin_alone(pid_t pid, std::uint64_t fds, std::uint64_t nfds) {
  pollfd p{};
  return nfds == 1 && read_memory(pid, fds, &p, sizeof p) && p.fd == 0;
}

}  // namespace

std::vector<std::string> proc_stat(pid_t pid) {
  std::ifstream in(proc_path(pid, "stat"));
  std::string line;
  if (!std::getline(in, line)) return {};
  // The command name may itself hold spaces and parentheses, so the fields are split after the
  // last ')': "7 (a) b) S 1" leaves "S 1".
  std::size_t close_paren = line.rfind(')');
  if (close_paren == std::string::npos) return {};
  std::istringstream rest(line.substr(close_paren + 1));
  std::vector<std::string> fields = {"", "", ""};  // [0] unused, pid, comm
  for (std::string f; rest >> f;) fields.push_back(f);
  return fields;
}

char proc_state(pid_t pid) {
  auto f = proc_stat(pid);
  return f.size() > 3 && !f[3].empty() ? f[3][0] : '?';
}

std::string proc_comm(pid_t pid) {
  std::ifstream in(proc_path(pid, "comm"));
  std::string comm;
  std::getline(in, comm);
  return comm;
}

double proc_cpu_ms(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  // clock_getcpuclockid returns its error instead of setting errno, so the message names the
  // process and no errno text.
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0)
    throw std::runtime_error("harness: no CPU clock for process " + std::to_string(pid));
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::optional<long> proc_stack_kb(pid_t pid) {
  std::ifstream in(proc_path(pid, "smaps"));
  bool in_stack = false;
  for (std::string line; std::getline(in, line);) {
    // The header line of a mapping comes before its figures, so the first "Rss:" after the [stack]
    // header is the stack's own. stol skips the blanks and stops at the unit: "Rss:  132 kB" gives
    // 132.
    if (line.find(" [stack]") != std::string::npos) in_stack = true;
    else if (in_stack && line.rfind("Rss:", 0) == 0) return std::stol(line.substr(4));
  }
  return std::nullopt;
}

std::optional<std::uint64_t> proc_write_calls(pid_t pid) {
  std::ifstream in(proc_path(pid, "io"));
  std::string name;
  for (std::uint64_t value = 0; in >> name >> value;)
    if (name == "syscw:") return value;
  return std::nullopt;
}

std::optional<pid_t> find_in_session(pid_t session, const std::string& comm) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    // Names such as "self" are skipped here; stoi would throw on them.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    auto f = proc_stat(pid);
    // A process that ended since the listing gives an empty stat and fails the size test.
    if (f.size() > 6 && f[6] == std::to_string(session) && f[3] != "Z" && proc_comm(pid) == comm) return pid;
  }
  return std::nullopt;
}

std::optional<Syscall> current_syscall(pid_t pid) {
  std::ifstream in(proc_path(pid, "syscall"));
  std::string first;
  if (!(in >> first)) return std::nullopt;
  Syscall call;
  // The number stays -1, which matches no system call, so the checks built on this answer false.
  if (first == "running") return call;
  call.number = std::stol(first);
  for (auto& arg : call.args) {
    std::string hex;
    // A process blocked outside a system call has just two values after the number, so the third
    // read fails and the result is nullopt.
    if (!(in >> hex)) return std::nullopt;
    arg = std::stoull(hex, nullptr, 16);
  }
  return call;
}

bool blocked_reading_stdin(pid_t pid) {
  auto call = current_syscall(pid);
  if (!call) return false;
  const auto& a = call->args;
  if (call->number == SYS_read) return a[0] == 0;
#ifdef SYS_poll
  // The time-out is an int in a 64-bit register; the cast keeps the low half, so 0xffffffff reads
  // as -1, no limit.
  if (call->number == SYS_poll) return static_cast<int>(a[2]) < 0 && polls_stdin_alone(pid, a[0], a[1]);
#endif
  // ppoll takes a pointer to its time-out, and a null one means no limit.
  if (call->number == SYS_ppoll) return a[2] == 0 && polls_stdin_alone(pid, a[0], a[1]);
  return false;
}

bool polling_stdin_with_timeout(pid_t pid) {
  auto call = current_syscall(pid);
  if (!call) return false;
  const auto& a = call->args;
#ifdef SYS_poll
  if (call->number == SYS_poll) return static_cast<int>(a[2]) > 0 && polls_stdin_alone(pid, a[0], a[1]);
#endif
  if (call->number == SYS_ppoll) return a[2] != 0 && polls_stdin_alone(pid, a[0], a[1]);
  return false;
}

std::optional<std::chrono::nanoseconds> sleep_requested(pid_t pid) {
  auto call = current_syscall(pid);
  if (!call) return std::nullopt;
  std::uint64_t request = 0;
  if (call->number == SYS_nanosleep) {
    request = call->args[0];
  } else if (call->number == SYS_clock_nanosleep && (call->args[1] & TIMER_ABSTIME) == 0) {
    request = call->args[2];
  } else {
    return std::nullopt;
  }
  timespec span{};
  if (!read_memory(pid, request, &span, sizeof span)) return std::nullopt;
  // The process may have woken between the two looks, and the memory then
  // holds something else: the span counts only if it is still in the same
  // call, and is a span at all.
  auto again = current_syscall(pid);
  if (!again || again->number != call->number || again->args != call->args) return std::nullopt;
  if (span.tv_sec < 0 || span.tv_sec > 1'000'000 || span.tv_nsec < 0 || span.tv_nsec >= 1'000'000'000)
    return std::nullopt;
  return std::chrono::seconds(span.tv_sec) + std::chrono::nanoseconds(span.tv_nsec);
}

}  // namespace harness
