/*
 * Take gives up the old handle before asking for a new one, and Release clears both fields, so a
 * repeated Release closes nothing.
 */
#include "card/card_lock.h"

namespace tq {

FileError CardLock::Take(FileSystem& fs, const std::string& name) {
  Release();
  const FileSystem::Opened opened = fs.Lock(name);
  // On NotFound fs_ stays null, so the later Release has nothing to close.
  if (opened.error != FileError::None)
    return opened.error == FileError::NotFound ? FileError::None : opened.error;
  fs_ = &fs;
  handle_ = opened.handle;
  return FileError::None;
}

void CardLock::Release() {
  if (fs_ != nullptr && handle_ != FileSystem::kNoHandle) fs_->Close(handle_);
  fs_ = nullptr;
  handle_ = FileSystem::kNoHandle;
}

}  // namespace tq
