// libfaketime keeps /dev/shm/faketime_shm_<pid> and
// /dev/shm/sem.faketime_sem_<pid> for each process it runs in and removes
// them only on a normal exit. A killed child leaves them, and a later child
// given the same pid then fails to start ("shm_open failed: File exists").
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace harness {

// The two names for a pid, whether they exist or not.
std::vector<std::string> faketime_files(pid_t pid);

// For a process that has ended: removes what libfaketime left of it and,
// when SERVISY_CHILD_LOG names a file, adds the pid to it, so that a check
// after the whole suite can see that nothing was left behind.
void forget_faketime_files(pid_t pid);

namespace detail {
// In a forked child before exec: removes files a dead process with this
// child's pid left, so that libfaketime can make its own. Only system calls.
void remove_stale_faketime_files_in_child();
}  // namespace detail

}  // namespace harness
