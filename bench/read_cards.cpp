// The class report's reference: the same bytes read and nothing more. Every NAME.xls of the
// folders is opened and read to its end into one buffer, as a program that only reads the
// cards would.
//
// tq-bench-read-cards [--write FILE BYTES] FOLDER...: prints the bytes read and a checksum of
// them. With --write, then also writes BYTES bytes to a new file renamed onto FILE, as the
// report writes its output: the floor of reading the cards and writing that much.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<char> buffer(1 << 20);
  unsigned long long total = 0, sum = 0;
  int first = 1;
  std::string target;
  unsigned long long toWrite = 0;
  if (argc > 3 && std::string(argv[1]) == "--write") {
    target = argv[2];
    toWrite = std::strtoull(argv[3], nullptr, 10);
    first = 4;
  }
  for (int i = first; i < argc; ++i) {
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
  if (!target.empty()) {
    const std::string temp = target + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    for (unsigned long long done = 0; done < toWrite;) {
      const size_t n =
          static_cast<size_t>(std::min<unsigned long long>(buffer.size(), toWrite - done));
      if (::write(fd, buffer.data(), n) != static_cast<ssize_t>(n)) return 1;
      done += n;
    }
    if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) return 1;
  }
  std::printf("%llu %llu\n", total, sum);
  return 0;
}
