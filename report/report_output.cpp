#include "report/report_output.h"

#include <utility>

#include "report/report_page.h"
#include "report/report_table.h"

namespace tq::report {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

OutputFile::OutputFile(FileSystem& files, std::string name)
    : files_(files), name_(std::move(name)) {}

OutputFile::~OutputFile() {
  if (handle_ != FileSystem::kNoHandle) files_.Close(handle_);
  if (created_) files_.Remove(TempName());  // when this fails, the next run clears it
}

bool OutputFile::Open() {
  const FileSystem::Opened opened = files_.CreateNew(TempName());
  error_ = opened.error;
  if (error_ != FileError::None) return false;
  handle_ = opened.handle;
  created_ = true;
  buffer_.reserve(kBufferBytes);
  return true;
}

void OutputFile::Write(std::string_view bytes) {
  if (error_ != FileError::None) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) Flush();
}

void OutputFile::Flush() {
  size_t done = 0;
  while (error_ == FileError::None && done < buffer_.size()) {
    const FileSystem::Transferred put =
        files_.Write(handle_, buffer_.data() + done, buffer_.size() - done);
    if (put.error != FileError::None)
      error_ = put.error;
    else if (put.bytes == 0)
      error_ = FileError::NoSpace;
    done += put.bytes;
  }
  buffer_.clear();
}

bool OutputFile::Close() {
  if (handle_ == FileSystem::kNoHandle) return false;
  Flush();
  // Whole on disk before it may take the final name: a power cut then leaves the old file or
  // the new one there, never a torn one.
  if (error_ == FileError::None) error_ = files_.Sync(handle_);
  const FileError closed = files_.Close(handle_);
  handle_ = FileSystem::kNoHandle;
  if (error_ == FileError::None) error_ = closed;
  return error_ == FileError::None;
}

bool OutputFile::Commit() {
  if (error_ != FileError::None || handle_ != FileSystem::kNoHandle) return false;
  error_ = files_.Rename(TempName(), name_);
  if (error_ != FileError::None) return false;
  created_ = false;
  return true;
}

FileError WriteReport(const ClassReport& report, int32_t today, FileSystem& files,
                      const std::string& page, const std::string& table, std::string& failed) {
  OutputFile pageFile(files, page), tableFile(files, table);
  auto fail = [&](const OutputFile& file) {
    failed = file.name();
    return file.error();
  };
  if (!pageFile.Open()) return fail(pageFile);
  if (!tableFile.Open()) return fail(tableFile);
  WritePage(report, today, table, pageFile);
  if (!pageFile.Close()) return fail(pageFile);
  WriteTable(report, tableFile);
  if (!tableFile.Close()) return fail(tableFile);
  if (!pageFile.Commit()) return fail(pageFile);
  if (!tableFile.Commit()) return fail(tableFile);
  // The names made durable; the files are in place whatever this gives.
  files.SyncFolder();
  return FileError::None;
}

}  // namespace tq::report
