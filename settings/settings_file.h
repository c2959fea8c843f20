#pragma once
// The settings file "zolv.cfg": the one byte that stores each setting, and a save that never
// leaves the file emptied or half written (a new file beside it, synced, renamed into place),
// with the clean-up at start of a new file that a crash left behind. The handlers decide what
// the pupil is told.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/file_system.h"
#include "runtime/text_files.h"

namespace tq {

inline constexpr const char* kSettingsFileName = "zolv.cfg";
// The new file a save writes before it takes the place of the old one.
inline constexpr const char* kNewSettingsFileName = "zolv_.cfg";
inline constexpr int kSettingsSlot = 3;
// Whether `fileName` is the settings file or its new file, in any letter case.
bool IsSettingsFileName(std::string_view fileName);
// Each setting is stored as its value plus this.
inline constexpr int kSettingsByteOffset = 100;
inline constexpr size_t kSettingsCount = 6;
// Line 1 holds the four text fields' bytes first, then the two check boxes'.
inline constexpr size_t kFieldSettingsCount = 4;
// Far more than any settings file holds; at start no more of the file is read.
inline constexpr size_t kLongestSettingsFile = 4096;
// Line 2 while nobody is signed in.
inline constexpr const char* kNobodyName = "vusk";

// The byte that stores a text field's value: RoundToLong(value + 100), halves to even. None
// when that lies outside 0 to 255, or is a line-break byte (10 or 13), which would cut line 1
// short on reading: such a value would not load back as itself.
std::optional<uint8_t> FieldByte(double value);
// The byte that stores a check box value (0, 1 or 2); none for any other value, which would
// not load back as itself.
std::optional<uint8_t> BoxByte(int16_t value);
// The box value a stored byte gives: 100, 101 and 102 give 0, 1 and 2; any other byte none.
std::optional<int16_t> BoxValueOf(int code);

// Whether `bytes` are a whole settings file as a save writes it: six setting bytes (no line
// break among them, the two box bytes 100 to 102), CR LF, a name without line breaks, CR LF.
bool IsWholeSettingsFile(std::string_view bytes);

enum class SaveResult {
  Saved,         // the new file is in place and the disk has confirmed it
  NotSaved,      // nothing changed: an old file is byte for byte as it was, no new file is left
  NotConfirmed,  // the new file took the old one's place, but the folder could not be synced
};
struct SaveOutcome {
  SaveResult result = SaveResult::Saved;
  FileError error = FileError::None;  // the first failure
  // With FileError::InTheWay: the name that holds something not ours.
  const char* inTheWay = nullptr;
};

// Writes the two lines, each followed by CR LF, as the settings file through slot 3: first as
// the new file beside the old one, every write checked, synced and closed, then renamed over
// the old one, then the folder synced. On a failure before the rename the new file is removed.
SaveOutcome WriteSettingsFile(TextFiles& files, std::string_view line1, std::string_view line2);

// At start, before the settings file is read: a new file left behind by a crash during a save
// is put in place of the settings file when it is whole (it holds the last save the pupil
// asked for), and removed when it is not. A new file that cannot be read, or whose rename
// fails, stays for the next start; the settings file itself is never touched otherwise. A
// link at the new file's name is removed (never followed, its target untouched); anything
// else that is not a regular file is left where it is.
void RecoverSettingsFile(FileSystem& fs);

}  // namespace tq
