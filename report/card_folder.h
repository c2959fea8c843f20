#pragma once
// The cards of one folder as the class report finds them: every NAME.xls whose NAME is a pupil
// name, read whole and only ever for reading; left-over copies NAME_.xls; and what could not be
// read, with the reason. A directory, FIFO or device under a card's name is never opened, and a
// card above the size limit is not read. What the bytes say is the card reader's (card/).

#include <cstdint>
#include <string>
#include <vector>

namespace tq::report {

// Why a card of the folder could not be read.
enum class CardProblem {
  None,
  NotAFile,    // a directory, FIFO, socket or device, or a link to one
  TooLarge,    // above kMaxCardBytes
  Unreadable,  // the file could not be opened or read
};

// No pupil writes this much in years of drills (a row is about 150 bytes).
inline constexpr uint64_t kMaxCardBytes = 32ull * 1024 * 1024;

struct FoundCard {
  std::string pupil;     // the name before ".xls"
  std::string fileName;  // NAME.xls
  CardProblem problem = CardProblem::None;
  uint64_t size = 0;  // bytes on disk (also for a card too large)
  int error = 0;      // errno of an unreadable card
};

struct FolderListing {
  bool readable = true;
  int error = 0;                            // errno when the folder could not be read
  std::vector<FoundCard> cards;             // sorted by name
  std::vector<std::string> leftOverCopies;  // NAME_.xls, sorted
};

// Whether `name` is a pupil name: 1 to 12 Latin letters.
bool IsPupilName(std::string_view name);

// The cards and copies of `folder`; nothing is opened but the folder.
FolderListing ListFolder(const std::string& folder);

// The bytes of a card of the listing, read once, whole, into `bytes` (whose room is used
// again); false when they could not be, `card.problem` saying why, and `bytes` then empty. A
// file that changed into something other than a regular file since it was listed is not read.
bool ReadCard(const std::string& folder, FoundCard& card, std::string& bytes);

}  // namespace tq::report
