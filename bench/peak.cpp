// Runs a command and prints its peak resident set in KiB, as the kernel counts it for the
// child. A child counts the memory of the process it was forked from until it execs, so the
// command is started from this small program rather than from a large interpreter.
//
// tq-bench-peak COMMAND [ARG...]: prints "PEAK_KIB"; exits with the command's status.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tq-bench-peak COMMAND [ARG...]\n");
    return 2;
  }
  const pid_t pid = ::fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    ::execvp(argv[1], argv + 1);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return 2;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
