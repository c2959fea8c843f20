// The class report's reference: the same bytes read and nothing more. Every NAME.xls of the
// folders is opened and read to its end into one buffer, as a program that only reads the
// cards would.
//
// tq-bench-read-cards FOLDER...: prints the bytes read and a checksum of them.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char> buffer(1 << 20);
  unsigned long long total = 0, sum = 0;
  for (int i = 1; i < argc; ++i) {
    DIR* dir = ::opendir(argv[i]);
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() < 5 || name.compare(name.size() - 4, 4, ".xls") != 0) continue;
      const int fd = ::open((std::string(argv[i]) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        total += static_cast<unsigned long long>(n);
        sum += static_cast<unsigned char>(buffer[static_cast<size_t>(n) - 1]);
      }
      ::close(fd);
    }
    ::closedir(dir);
  }
  std::printf("%llu %llu\n", total, sum);
  return 0;
}
