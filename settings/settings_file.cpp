#include "settings/settings_file.h"

#include "runtime/codes.h"
#include "runtime/numbers.h"

namespace tq {
namespace {

bool IsLineBreak(int code) { return code == '\r' || code == '\n'; }

}  // namespace

std::optional<uint8_t> FieldByte(double value) {
  const auto code = RoundToLong(value + kSettingsByteOffset);
  if (!code || *code < 0 || *code > 255 || IsLineBreak(*code)) return std::nullopt;
  return static_cast<uint8_t>(*code);
}

std::optional<uint8_t> BoxByte(int16_t value) {
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<uint8_t>(value + kSettingsByteOffset);
}

std::optional<int16_t> BoxValueOf(int code) {
  const int value = code - kSettingsByteOffset;
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<int16_t>(value);
}

bool IsWholeSettingsFile(std::string_view bytes) {
  constexpr size_t kLine2Start = kSettingsCount + 2;
  if (bytes.size() < kLine2Start + 2) return false;
  for (size_t i = 0; i < kSettingsCount; ++i)
    if (IsLineBreak(static_cast<unsigned char>(bytes[i]))) return false;
  for (size_t i = kFieldSettingsCount; i < kSettingsCount; ++i)
    if (!BoxValueOf(static_cast<unsigned char>(bytes[i]))) return false;
  if (bytes.substr(kSettingsCount, 2) != "\r\n") return false;
  if (bytes.substr(bytes.size() - 2) != "\r\n") return false;
  const std::string_view name = bytes.substr(kLine2Start, bytes.size() - kLine2Start - 2);
  return name.find_first_of("\r\n") == std::string_view::npos;
}

SaveOutcome WriteSettingsFile(TextFiles& files, std::string_view line1, std::string_view line2) {
  const auto notSaved = [&files](FileError error) {
    // The old file has not been touched; what was written of the new one goes.
    if (Exists(files.Fs(), kNewSettingsFileName)) files.DeleteFile(kNewSettingsFileName);
    return SaveOutcome{SaveResult::NotSaved, error};
  };

  // Something at the settings file's name that is no file (nor a link) is never replaced.
  if (files.Fs().Kind(kSettingsFileName) == EntryKind::Other)
    return SaveOutcome{SaveResult::NotSaved, FileError::InTheWay, kSettingsFileName};
  // The new file is made new, never through a link or over something that is not ours; what
  // stands in its way is left as it is.
  FileError error = files.CreateForWriting(kNewSettingsFileName, kSettingsSlot);
  if (error != FileError::None)
    return SaveOutcome{SaveResult::NotSaved, error, kNewSettingsFileName};
  files.WriteLine(kSettingsSlot, line1);
  files.WriteLine(kSettingsSlot, line2);
  // The slot keeps its first failure, so one look after the sync covers every write.
  error = files.SyncFile(kSettingsSlot);
  const FileError closed = files.CloseFile(kSettingsSlot);
  if (error == FileError::None) error = closed;
  if (error != FileError::None) return notSaved(error);

  error = files.RenameFile(kNewSettingsFileName, kSettingsFileName);
  if (error != FileError::None) {
    SaveOutcome outcome = notSaved(error);
    outcome.inTheWay = kSettingsFileName;  // a directory, say, at the settings file's name
    return outcome;
  }

  error = files.SyncFolder();
  if (error != FileError::None) return {SaveResult::NotConfirmed, error};
  return {};
}

void RecoverSettingsFile(FileSystem& fs) {
  const EntryKind kind = fs.Kind(kNewSettingsFileName);
  if (kind == EntryKind::Link) {
    // Never a file of ours, and never taken in: the link goes, its target stays untouched.
    if (fs.Remove(kNewSettingsFileName) == FileError::None) fs.SyncFolder();
    return;
  }
  if (kind != EntryKind::File) return;  // nothing, or not ours: left as it is
  const auto bytes = ReadFileUpTo(fs, kNewSettingsFileName, kLongestSettingsFile, true);
  if (!bytes)
    return;  // cannot judge it now (or a running save holds it); the next start tries again
  // A file longer than any settings file is none, whatever its first bytes look like.
  if (bytes->size() <= kLongestSettingsFile && IsWholeSettingsFile(*bytes)) {
    if (fs.Rename(kNewSettingsFileName, kSettingsFileName) == FileError::None) fs.SyncFolder();
  } else if (fs.Remove(kNewSettingsFileName) == FileError::None) {
    fs.SyncFolder();
  }
}

bool IsSettingsFileName(std::string_view fileName) {
  const std::string lower = LatinLower(fileName);
  return lower == kSettingsFileName || lower == kNewSettingsFileName;
}

}  // namespace tq
