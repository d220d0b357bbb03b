// Runs a program as a job in the foreground of this terminal, as a shell
// with job control does, but leaves the terminal as the job left it when
// the job stops and when it goes on: what the terminal is then is the
// program's own doing (a shell would put its own modes back).
//
//   job_leader PROGRAM [ARG...]   ends with the program's status
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: job_leader PROGRAM [ARG...]\n");
    return 2;
  }
  std::signal(SIGTTOU, SIG_IGN);  // to hand the terminal to the job
  pid_t job = fork();
  if (job < 0) return 125;
  if (job == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDIN_FILENO, getpgrp());
    std::signal(SIGTTOU, SIG_DFL);
    execv(argv[1], argv + 1);
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (waitpid(job, &status, 0) < 0) return 125;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  }
}
