// What /proc tells about a running process: its state, CPU time, the
// system call it is blocked in, and what it asked that call for.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace harness {

// Fields of /proc/<pid>/stat numbered as in proc(5) from 1, so that [3] is
// the state and [6] the session; [1] and [2] (pid, comm) are left empty.
// Empty when there is no such process.
std::vector<std::string> proc_stat(pid_t pid);
// The state letter ('R', 'S', 'T', 'Z', ...), '?' when there is no process.
char proc_state(pid_t pid);
std::string proc_comm(pid_t pid);
// CPU time used so far, user and system, from the process's CPU clock
// (nanoseconds, not clock ticks). Throws when there is no such process.
double proc_cpu_ms(pid_t pid);
// Resident kB of the main thread's stack (the [stack] of
// /proc/<pid>/smaps); nullopt if unknown.
std::optional<long> proc_stack_kb(pid_t pid);
// Write system calls made so far (/proc/<pid>/io syscw); nullopt if unknown.
std::optional<std::uint64_t> proc_write_calls(pid_t pid);

// A live, not zombie, process with this command name in the session.
std::optional<pid_t> find_in_session(pid_t session, const std::string& comm);

// The system call a process is blocked in, from /proc/<pid>/syscall.
struct Syscall {
  long number = -1;  // -1: running, not in a call
  std::array<std::uint64_t, 6> args{};
};
std::optional<Syscall> current_syscall(pid_t pid);

// Blocked until standard input has something: a read of fd 0, or a poll or
// ppoll of fd 0 alone with no time-out.
bool blocked_reading_stdin(pid_t pid);

// Waiting on standard input for at most a while: a poll or ppoll of fd 0
// alone with a time-out (as for the rest of a key's bytes).
bool polling_stdin_with_timeout(pid_t pid);

// The span a process asked to sleep for, while it is in nanosleep or
// clock_nanosleep (a relative sleep); nullopt when it is not asleep.
std::optional<std::chrono::nanoseconds> sleep_requested(pid_t pid);

}  // namespace harness
