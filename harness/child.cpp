#include "child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "faketime.h"

extern char** environ;

namespace harness {

Child shell(std::string script) {
  Child child;
  child.argv = {"/bin/sh", "-c", std::move(script)};
  return child;
}

namespace detail {
namespace {

std::string find_program(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // The bound is <= so that an empty last entry is tried too: "/bin:" has size 5, the second pass
  // starts at 5, and the empty directory it finds stands for ".".
  for (std::size_t start = 0; start <= dirs.size();) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  throw std::runtime_error("harness: " + name + " is not in PATH");
}

std::map<std::string, std::string> child_environment(const Child& child) {
  std::map<std::string, std::string> env;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::size_t eq = text.find('=');
    // Split at the first '=', since a value may hold more of them.
    if (eq != std::string::npos) env[text.substr(0, eq)] = text.substr(eq + 1);
  }
  env.erase("LINES");
  env.erase("COLUMNS");
  env["TERM"] = "xterm-256color";
  env["TZ"] = "UTC";
  // libfaketime comes before the sanitizer runtime in the library list.
  env["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1";
  if (child.faketime) {
    if (std::string_view(FAKETIME_LIBRARY).empty())
      throw std::runtime_error("harness: built without libfaketime, and the child wants a faked clock");
    env["LD_PRELOAD"] = FAKETIME_LIBRARY;
    env["FAKETIME"] = *child.faketime;
    // Faked stat takes a lock that the leak checker's report cannot take; the
    // program would die of a futex error instead of naming its leak.
    env["NO_FAKE_STAT"] = "1";
    // A stopped or shifted clock must not stop the program's delays too.
    if (child.faketime->find(" x") == std::string::npos) env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
  }
  for (const auto& [name, value] : child.env) env[name] = value;
  for (const auto& name : child.unset_env) env.erase(name);
  return env;
}

}  // namespace

ExecImage::ExecImage(const Child& child) : faketime_(child.faketime.has_value()) {
  args_ = child.argv.empty() ? std::vector<std::string>{SERVISY_BINARY} : child.argv;
  path_ = find_program(args_.front());
  // A name with a slash comes back from find_program unchecked, so it is tested here.
  if (access(path_.c_str(), X_OK) != 0)
    throw std::runtime_error("harness: cannot run " + path_ + ": " + std::strerror(errno));
  for (const auto& [name, value] : child_environment(child)) env_.push_back(name + "=" + value);
  // Pointers are taken only once the vectors of strings are complete: growth could move the
  // strings and leave the pointers dangling.
  for (auto& arg : args_) argv_.push_back(arg.data());
  argv_.push_back(nullptr);
  for (auto& entry : env_) envp_.push_back(entry.data());
  envp_.push_back(nullptr);
}

void ExecImage::exec_in_child() const {
  // Ignored signals and the blocked mask survive exec; the program must
  // start as it would from a shell.
  // The kernel's own calls, for every signal: the C library's refuse its
  // own (32 and 33), which make, for one, starts its children ignoring.
  // All zeros is SIG_DFL with no flags and no mask, whatever the layout.
  const unsigned char dfl[64] = {};
  for (int sig = 1; sig < NSIG; ++sig) syscall(SYS_rt_sigaction, sig, dfl, nullptr, _NSIG / 8);
  const unsigned char none[_NSIG / 8] = {};
  syscall(SYS_rt_sigprocmask, SIG_SETMASK, none, nullptr, sizeof none);
  close_range(3, ~0U, 0);
  if (faketime_) remove_stale_faketime_files_in_child();
  execve(path_.c_str(), argv_.data(), envp_.data());
  static const char message[] = "harness: execve failed\n";
  if (write(STDERR_FILENO, message, sizeof message - 1) < 0) {
  }
  _exit(127);
}

void Fd::reset(int fd) {
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
}

void set_nonblocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
    throw std::system_error(errno, std::generic_category(), "harness: fcntl");
}

// A passed deadline gives 0, not a negative number, which poll would take as no time limit.
int ms_until(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace detail
}  // namespace harness
