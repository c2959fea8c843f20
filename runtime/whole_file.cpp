#include "runtime/whole_file.h"

#include <utility>

namespace tq {
namespace {

constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

WholeFileWriter::WholeFileWriter(FileSystem& files, std::string name)
    : files_(files), name_(std::move(name)) {}

WholeFileWriter::~WholeFileWriter() {
  if (handle_ != FileSystem::kNoHandle) files_.Close(handle_);
  if (created_) files_.Remove(TempName());  // when this fails, the next run clears it
}

bool WholeFileWriter::Open() {
  const FileSystem::Opened opened = files_.CreateNew(TempName());
  error_ = opened.error;
  if (error_ != FileError::None) return false;
  handle_ = opened.handle;
  created_ = true;
  buffer_.reserve(kBufferBytes);
  return true;
}

void WholeFileWriter::Write(std::string_view bytes) {
  if (error_ != FileError::None) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferBytes) Flush();
}

void WholeFileWriter::Flush() {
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

bool WholeFileWriter::Close() {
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

bool WholeFileWriter::Commit() {
  if (error_ != FileError::None || handle_ != FileSystem::kNoHandle) return false;
  error_ = files_.Rename(TempName(), name_);
  if (error_ != FileError::None) return false;
  created_ = false;
  return true;
}

FileError WriteFileWhole(FileSystem& files, const std::string& name, std::string_view bytes) {
  WholeFileWriter file(files, name);
  if (!file.Open()) return file.error();
  file.Write(bytes);
  if (!file.Close() || !file.Commit()) return file.error();
  // The name made durable; the file is in place whatever this gives.
  files.SyncFolder();
  return FileError::None;
}

}  // namespace tq
