#pragma once
// The one rig a handler runs in outside the program: a file system, the services over it, a
// form, a card, and the context that joins them. Which file system and which card are template
// arguments; the dialogs, clock and draws are the fakes unless a caller brings its own.

#include <type_traits>
#include <utility>

#include "form/context.h"
#include "form/form.h"
#include "runtime/file_system.h"
#include "runtime/folder_lock.h"
#include "runtime/services.h"
#include "tests/support/fakes.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/temp_folder.h"

namespace tq::test {

// The file systems a rig runs over. Each holds its file system as `fs`.
// A disk file system in a fresh temporary folder.
struct TempDisk {
  TempFolder folder;
  DiskFileSystem fs{folder.path()};
};
// A temporary folder seen through a file system that fails the calls a test chooses; `disk`
// reaches the folder unfaulted. `otherFolder`: work in that folder instead, as a second program.
struct FaultyDisk {
  explicit FaultyDisk(const std::string& otherFolder = {})
      : disk(otherFolder.empty() ? folder.path() : otherFolder) {}
  TempFolder folder;
  DiskFileSystem disk;
  FaultyFileSystem fs{disk};
  // The folder's regular files, but for the lock file that the program keeps in every folder
  // it works in (the card's lock is taken on it).
  std::vector<std::string> FolderFiles() {
    std::vector<std::string> names = RegularFiles(disk);
    std::erase(names, std::string(kFolderLockFileName));
    return names;
  }
};
// A file system the caller owns.
struct GivenFiles {
  FileSystem& fs;
};
// The disk in the process's current folder.
struct WorkingFolder {
  DiskFileSystem fs;
};

// The dialogs, clock and draws of the services: the recording fakes.
struct FakePorts {
  FakeDialogs dialogs;
  FakeClock clock;
  QueueRandom random;
};

// A card made the way its type wants: over the form and the services, or on its own.
template <class Card>
Card MakeCard(Form& form, Services& services) {
  if constexpr (std::is_constructible_v<Card, Form&, Services&>) {
    return Card{form, services};
  } else {
    return Card{};
  }
}

// `Files` is one of the file systems above; its constructor takes the rig's arguments.
template <class Files, class Card = RecordingCard, class Ports = FakePorts>
struct Rig : Files, Ports {
  template <class... Args>
  explicit Rig(Args&&... filesArgs) : Files{std::forward<Args>(filesArgs)...} {}

  Services services{this->dialogs, this->clock, this->random, this->fs};
  Form form;
  Card card = MakeCard<Card>(form, services);
  Context context{form, services, card};
};

// What most handler tests need: a recording card over a fresh temporary folder.
using Harness = Rig<TempDisk>;

}  // namespace tq::test
