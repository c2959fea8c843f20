#pragma once
// The card's lock against the other programs of ours, in one place for every operation on the
// card: taken through the file port's Lock, held until Release or the end of its life. A name
// with no card behind it (or a link to nothing) has nothing to hold: that counts as had.

#include <string>

#include "runtime/file_system.h"

namespace tq {

class CardLock {
 public:
  CardLock() = default;
  ~CardLock() { Release(); }
  CardLock(const CardLock&) = delete;
  CardLock& operator=(const CardLock&) = delete;

  // Takes the lock on the card `name` of `fs`, giving up any lock held before: None when it is
  // had (or there is nothing to hold), otherwise why not (Busy: another program holds it).
  FileError Take(FileSystem& fs, const std::string& name);
  void Release();

 private:
  FileSystem* fs_ = nullptr;
  FileSystem::Handle handle_ = FileSystem::kNoHandle;
};

}  // namespace tq
