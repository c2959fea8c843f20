#pragma once
// A file written whole or not at all: the bytes go to a new temporary file beside the target,
// created exclusively and never through a link, then renamed onto the target. Until Commit
// succeeds the target is untouched, and the temporary file goes when the writer does. The file
// is not synced: what it holds is made again from the cards in a moment, and a sync would cost
// more than all the rest of the report's work.

#include <string>
#include <string_view>

namespace tq::report {

class WholeFile {
 public:
  explicit WholeFile(std::string path);
  ~WholeFile();  // removes the temporary file when not committed
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Creates the temporary file; false (with errno in `error`) when it cannot be created.
  bool Open();
  // Buffered; the first failure is kept and reported by Commit.
  void Write(std::string_view bytes);
  // Writes out, closes and renames onto the target; false with `error` on a failure.
  bool Commit();

  int error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  void Flush();
  bool Replace();  // the temporary file put in the target's place; false with errno
  void Out(std::string_view bytes);  // written out at once, the first failure kept

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  std::string buffer_;
};

}  // namespace tq::report
