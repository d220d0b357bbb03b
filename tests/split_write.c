/* Preloaded into the program: the first write to standard output that
 * holds ESC D is cut right after its ESC, and SIGTSTP is raised between
 * the two halves, as if Ctrl-Z came in the middle of the write call just
 * where the terminal's escape sequence is cut. */
#define _GNU_SOURCE
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

static int cut;

ssize_t write(int fd, const void *buf, size_t n) {
  const char *at = fd == 1 && !cut ? memmem(buf, n, "\x1b" "D", 2) : NULL;
  if (!at) return syscall(SYS_write, fd, buf, n);
  cut = 1;
  size_t first = (size_t)(at - (const char *)buf) + 1;
  ssize_t a = syscall(SYS_write, fd, buf, first);
  if (a != (ssize_t)first) return a;
  kill(getpid(), SIGTSTP);
  ssize_t b = syscall(SYS_write, fd, (const char *)buf + first, n - first);
  return b < 0 ? a : a + b;
}
