// Loaded ahead of the program (LD_PRELOAD) by the odd-folder checks: every flock fails with
// ENOLCK, as on a network share that takes no locks at all.
#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
