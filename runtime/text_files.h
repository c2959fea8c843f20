#pragma once
// Text files by slot number (1 to 3), as the handlers use them: a file stays open in its slot
// across handlers until closed. One byte per character; a written line ends in CR LF; reading
// takes CR LF, a lone LF or a lone CR as a line end. Every call reports its failure as a value,
// and the first failure of a slot stays with the slot until it is closed, so a caller may check
// once at the end. Writes are buffered and reach the disk at SyncFile and CloseFile.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/file_system.h"

namespace tq {

class TextFiles {
 public:
  static constexpr int kSlots = 3;

  explicit TextFiles(FileSystem& fs);
  ~TextFiles();  // closes what is still open
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  // A slot already open is closed first. A slot outside 1 to 3 gives FileError::Other.
  FileError OpenForReading(const std::string& path, int slot);
  FileError OpenForWriting(const std::string& path, int slot);  // creates, or empties
  // A temporary file of ours: read without following a link, or created new (FileSystem's
  // OpenReadOwn and CreateNew); either stays locked while open.
  FileError OpenOwnForReading(const std::string& path, int slot);
  FileError CreateForWriting(const std::string& path, int slot);

  // Reads no more than `bytes` of the file open for reading in `slot`: what lies beyond is
  // as if the file ended there, so that a file far too long for its job costs no memory.
  void LimitReading(int slot, size_t bytes);
  // The next line without its end; no value at the end of the file, on a read failure (see
  // SlotError), or when the slot is not open for reading.
  std::optional<std::string> ReadLine(int slot);
  // The text, then CR LF.
  FileError WriteLine(int slot, std::string_view text);
  // Writes out what is buffered and asks the disk to keep it (fsync).
  FileError SyncFile(int slot);
  // Writes out what is buffered and closes; reports the slot's first failure, if any.
  FileError CloseFile(int slot);

  FileError RenameFile(const std::string& from, const std::string& to);
  FileError DeleteFile(const std::string& path);
  FileError SyncFolder();

  // Whether the last line ReadLine gave was the file's end without a line end after it, as a
  // write cut off part way leaves it.
  bool LastLineUnended(int slot) const;
  bool IsOpen(int slot) const;
  FileError SlotError(int slot) const;  // the first failure since the slot was opened
  // The file system the slots write through, for the calls that are no slot's: the kind of
  // an entry, locks, raw bytes, renames that never replace. The same one, so a handler never
  // reaches the folder another way.
  FileSystem& Fs() { return fs_; }

 private:
  enum class Mode { Closed, Reading, Writing };
  struct Slot {
    Mode mode = Mode::Closed;
    FileSystem::Handle handle = FileSystem::kNoHandle;
    FileError error = FileError::None;
    std::string buffer;   // read-ahead or pending output
    size_t position = 0;  // next unread byte of `buffer`
    bool atEnd = false;
    bool lastUnended = false;
    size_t readable = SIZE_MAX;  // bytes still to be read from the file
  };

  // Closes what `slot` holds, then opens `path` in it with the file system's call `open`.
  using OpenCall = FileSystem::Opened (FileSystem::*)(const std::string&);
  FileError OpenSlot(int slot, Mode mode, OpenCall open, const std::string& path);
  Slot* SlotAt(int slot);
  const Slot* SlotAt(int slot) const;
  FileError Flush(Slot& s);
  bool Fill(Slot& s);  // reads more into the buffer; false at the end or on failure

  FileSystem& fs_;
  std::array<Slot, kSlots> slots_{};
};

}  // namespace tq
