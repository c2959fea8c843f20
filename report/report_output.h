#pragma once
// The report's two files, each written whole or not at all through the file system port: the
// bytes go to NAME.new beside NAME, created new (a stale one that a stopped report left is
// cleared first), synced, and only when both files are whole on disk are they renamed into
// place; the folder is synced last. The files are written as they are made, never held whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "report/class_report.h"
#include "runtime/file_system.h"

namespace tq::report {

class OutputFile {
 public:
  OutputFile(FileSystem& files, std::string name);
  ~OutputFile();  // a file not put in place: its temporary goes
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Open();                         // creates NAME.new
  void Write(std::string_view bytes);  // buffered; the first failure is kept
  bool Close();                        // written out, synced and closed
  bool Commit();                       // renamed onto NAME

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

// Writes the page and the table of `report` as `page` and `table` in the folder of `files`.
// None when both are in place; otherwise the error, `failed` naming the file, and neither
// old file replaced (but when the table's own rename fails after the page's, which leaves
// the new page beside the old table).
FileError WriteReport(const ClassReport& report, int32_t today, FileSystem& files,
                      const std::string& page, const std::string& table, std::string& failed);

}  // namespace tq::report
