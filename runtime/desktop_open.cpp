/*
 * Launches xdg-open, found through PATH, with the caller's environment; posix_spawnp returns its
 * error number directly.
 */
#include "runtime/desktop_open.h"

#include <spawn.h>

extern char** environ;

namespace tq {

int OpenWithDesktop(const std::string& path) {
  pid_t pid = 0;
  std::string file = path;
  char* argv[] = {const_cast<char*>("xdg-open"), file.data(), nullptr};
  return ::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
}

}  // namespace tq
