#pragma once
// A file written whole or not at all through the file system port, the twin of ReadFileUpTo:
// the bytes go to NAME.new beside NAME, created new (a stale one that a stopped run left is
// cleared first), buffered, synced, and only then renamed onto NAME; the folder is synced last.
// A power cut or a failing call thus leaves the old file or the new one at NAME, never a torn
// one. The bytes may be written as they are made, never held whole.

#include <string>
#include <string_view>

#include "runtime/file_system.h"

namespace tq {

class WholeFileWriter {
 public:
  WholeFileWriter(FileSystem& files, std::string name);
  ~WholeFileWriter();  // a file not put in place: its temporary goes
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;

  bool Open();                         // creates NAME.new
  void Write(std::string_view bytes);  // buffered; the first failure is kept
  bool Close();                        // written out, synced and closed
  bool Commit();                       // renamed onto NAME (the folder is the caller's to sync)

  FileError error() const { return error_; }
  const std::string& name() const { return name_; }
  std::string TempName() const { return name_ + ".new"; }

 private:
  void Flush();

  FileSystem& files_;
  std::string name_;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
  bool created_ = false;
  FileError error_ = FileError::None;
  std::string buffer_;
};

// Writes `bytes` as the file `name`, whole: opened, written, synced, renamed, the folder synced.
// None when the new file is in place; otherwise the error, with the old file (or none) at the
// name and the temporary removed.
FileError WriteFileWhole(FileSystem& files, const std::string& name, std::string_view bytes);

}  // namespace tq
