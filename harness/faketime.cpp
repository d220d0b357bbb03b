/*
 * Builds the names of the files libfaketime keeps for a pid and unlinks them, in the forked child
 * before exec and in the harness after the process has ended.
 */
#include "faketime.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace harness {
namespace {

constexpr const char* kPrefixes[] = {"/dev/shm/faketime_shm_", "/dev/shm/sem.faketime_sem_"};

}  // namespace

std::vector<std::string> faketime_files(pid_t pid) {
  std::vector<std::string> names;
  for (const char* prefix : kPrefixes) names.push_back(prefix + std::to_string(pid));
  return names;
}

void forget_faketime_files(pid_t pid) {
  // A child without a faked clock has no such files; unlink then fails, and the result is ignored.
  for (const std::string& name : faketime_files(pid)) unlink(name.c_str());
  const char* log = std::getenv("SERVISY_CHILD_LOG");
  if (!log || !*log) return;
  int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::string line = std::to_string(pid) + "\n";
  // One short write to an O_APPEND file: lines from tests running side by side do not mix.
  if (write(fd, line.data(), line.size()) < 0) {
  }
  close(fd);
}

namespace detail {

void remove_stale_faketime_files_in_child() {
  // Digits are made by hand because allocating after fork could deadlock on a lock another thread
  // held. They come out reversed: pid 120 is stored as 0, 2, 1 and copied backwards below.
  char digits[24];
  int n = 0;
  for (long pid = getpid(); pid > 0; pid /= 10) digits[n++] = static_cast<char>('0' + pid % 10);
  for (const char* prefix : kPrefixes) {
    char path[80];
    int len = 0;
    for (const char* p = prefix; *p; ++p) path[len++] = *p;
    for (int i = n - 1; i >= 0; --i) path[len++] = digits[i];
    path[len] = '\0';
    unlink(path);
  }
}

}  // namespace detail
}  // namespace harness
