/*
 * Reads and writes lines through a buffer, with up to three files open in numbered slots. The Open
 * calls meet in OpenSlot, which sets the slot's mode; ReadLine then takes lines from the buffer
 * and has Fill top it up, while WriteLine gathers text that Flush hands to the file system. The
 * same buffer serves both directions, so the mode decides which calls a slot accepts. A slot's
 * first error blocks further filling and writing until CloseFile reports it and resets the slot.
 */
#include "runtime/text_files.h"

#include <algorithm>
#include <cstring>

namespace tq {
namespace {
// Bytes asked of each read, and pending output that is written out at once: a long card then
// takes few calls, a settings file no more memory than it needs.
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kWriteChunk = 1024 * 1024;

// The first CR or LF at or after `from`: two memchr scans, much faster than a search for
// either character byte by byte, which long cards feel.
size_t FindLineEnd(const std::string& buffer, size_t from) {
  if (from >= buffer.size()) return std::string::npos;
  const char* begin = buffer.data() + from;
  const size_t length = buffer.size() - from;
  const void* lf = std::memchr(begin, '\n', length);
  // The search for a CR stops at the LF already found, so whichever comes first wins: in
  // "ab\r\ncd" the LF is at 3 and the CR at 2 is returned.
  const size_t limit = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : length;
  const void* cr = std::memchr(begin, '\r', limit);
  const char* end = cr ? static_cast<const char*>(cr) : static_cast<const char*>(lf);
  return end ? static_cast<size_t>(end - buffer.data()) : std::string::npos;
}
}  // namespace

TextFiles::TextFiles(FileSystem& fs) : fs_(fs) {}

TextFiles::~TextFiles() {
  // Pending lines are still written out here, but the result goes nowhere; a caller that needs it
  // closes the slot itself.
  for (int slot = 1; slot <= kSlots; ++slot)
    if (IsOpen(slot)) CloseFile(slot);
}

// Slots count from 1 and the array from 0. Any other number gives null, which the callers test
// before use.
TextFiles::Slot* TextFiles::SlotAt(int slot) {
  return slot >= 1 && slot <= kSlots ? &slots_[static_cast<size_t>(slot - 1)] : nullptr;
}
const TextFiles::Slot* TextFiles::SlotAt(int slot) const {
  return slot >= 1 && slot <= kSlots ? &slots_[static_cast<size_t>(slot - 1)] : nullptr;
}

bool TextFiles::IsOpen(int slot) const {
  const Slot* s = SlotAt(slot);
  return s && s->mode != Mode::Closed;
}

bool TextFiles::LastLineUnended(int slot) const {
  const Slot* s = SlotAt(slot);
  return s && s->lastUnended;
}

FileError TextFiles::SlotError(int slot) const {
  const Slot* s = SlotAt(slot);
  return s ? s->error : FileError::Other;
}

FileError TextFiles::OpenSlot(int slot, Mode mode, OpenCall open, const std::string& path) {
  Slot* s = SlotAt(slot);
  if (!s) return FileError::Other;
  // The old file is closed before the new one is tried, so when the open fails the slot is left
  // closed and not on its old file.
  if (s->mode != Mode::Closed) CloseFile(slot);
  const auto opened = (fs_.*open)(path);
  if (opened.error != FileError::None) return opened.error;
  *s = Slot{};
  s->mode = mode;
  s->handle = opened.handle;
  return FileError::None;
}

FileError TextFiles::OpenForReading(const std::string& path, int slot) {
  return OpenSlot(slot, Mode::Reading, &FileSystem::OpenRead, path);
}
FileError TextFiles::OpenForWriting(const std::string& path, int slot) {
  return OpenSlot(slot, Mode::Writing, &FileSystem::OpenWrite, path);
}
FileError TextFiles::OpenOwnForReading(const std::string& path, int slot) {
  return OpenSlot(slot, Mode::Reading, &FileSystem::OpenReadOwn, path);
}
FileError TextFiles::CreateForWriting(const std::string& path, int slot) {
  return OpenSlot(slot, Mode::Writing, &FileSystem::CreateNew, path);
}

// Moves the unread bytes to the front of the buffer, so indexes into it are stale after a call.
// ReadLine therefore carries distances from `position` across it.
bool TextFiles::Fill(Slot& s) {
  if (s.atEnd || s.error != FileError::None) return false;
  if (s.position > 0) {
    s.buffer.erase(0, s.position);
    s.position = 0;
  }
  const size_t old = s.buffer.size();
  // With LimitReading set to 100, the first call asks for 100 bytes at most; once the allowance is
  // used up, the next call reports the end without touching the file.
  const size_t want = std::min(kReadChunk, s.readable);
  if (want == 0) {
    s.atEnd = true;
    return false;
  }
  s.buffer.resize(old + want);
  const auto got = fs_.Read(s.handle, s.buffer.data() + old, want);
  // Cuts the buffer back to what arrived; after a failure only the earlier unread bytes remain.
  s.buffer.resize(old + (got.error == FileError::None ? got.bytes : 0));
  if (got.error == FileError::None) s.readable -= got.bytes;
  if (got.error != FileError::None) {
    s.error = got.error;
    return false;
  }
  // Only a read of 0 bytes means the end. A short read is normal and the next call asks again.
  if (got.bytes == 0) {
    s.atEnd = true;
    return false;
  }
  return true;
}

void TextFiles::LimitReading(int slot, size_t bytes) {
  Slot* s = SlotAt(slot);
  // Counts bytes fetched from now on, not those already in the buffer, so it belongs between the
  // open and the first ReadLine.
  if (s && s->mode == Mode::Reading) s->readable = bytes;
}

std::optional<std::string> TextFiles::ReadLine(int slot) {
  Slot* s = SlotAt(slot);
  if (!s || s->mode != Mode::Reading) return std::nullopt;
  size_t scan = s->position;
  for (;;) {
    size_t end = FindLineEnd(s->buffer, scan);
    if (end != std::string::npos) {
      // A CR at the end of the buffer may be the first half of CR LF: read on to know.
      if (s->buffer[end] == '\r' && end + 1 == s->buffer.size()) {
        // With position 10 and the CR at 14 the distance is 4, and after the move the CR stands at
        // 4.
        const size_t offset = end - s->position;
        const bool more = Fill(*s);  // moves what is unread to the buffer's start
        if (s->error != FileError::None) return std::nullopt;
        end = s->position + offset;
        // With more bytes behind it, the CR is looked at again from the top. If the file ended
        // instead, it is a line end by itself.
        if (more) {
          scan = end;
          continue;
        }
      }
      std::string line = s->buffer.substr(s->position, end - s->position);
      size_t next = end + 1;
      if (s->buffer[end] == '\r' && next < s->buffer.size() && s->buffer[next] == '\n') ++next;
      s->position = next;
      return line;
    }
    // These bytes were searched without success, so the next search starts after them and a long
    // line is not scanned again with each chunk.
    const size_t offset = s->buffer.size() - s->position;
    if (!Fill(*s)) {
      if (s->error != FileError::None) return std::nullopt;
      // A file that ends in a line end stops here, without an extra empty line.
      if (s->position >= s->buffer.size()) return std::nullopt;  // nothing left
      std::string line = s->buffer.substr(s->position);          // a last line without its end
      s->position = s->buffer.size();
      s->lastUnended = true;
      return line;
    }
    scan = s->position + offset;
  }
}

FileError TextFiles::Flush(Slot& s) {
  if (s.error != FileError::None) return s.error;
  size_t done = 0;
  while (done < s.buffer.size()) {
    const size_t want = s.buffer.size() - done;
    const auto put = fs_.Write(s.handle, s.buffer.data() + done, want);
    if (put.error != FileError::None) {
      s.error = put.error;
      break;
    }
    if (put.bytes < want) {
      // A short write means the disk could not take it all: count it as a failure.
      s.error = FileError::NoSpace;
      break;
    }
    done += put.bytes;
  }
  // Emptied after a failure as well: the kept error refuses later writes, so the rest would never
  // go out.
  s.buffer.clear();
  return s.error;
}

FileError TextFiles::WriteLine(int slot, std::string_view text) {
  Slot* s = SlotAt(slot);
  if (!s || s->mode != Mode::Writing) return FileError::Other;
  if (s->error != FileError::None) return s->error;
  s->buffer.append(text);
  s->buffer.append("\r\n");
  // Below this size the text only waits in memory, so a result of None does not yet mean that it
  // was written.
  if (s->buffer.size() >= kWriteChunk) return Flush(*s);
  return FileError::None;
}

FileError TextFiles::SyncFile(int slot) {
  Slot* s = SlotAt(slot);
  if (!s || s->mode != Mode::Writing) return FileError::Other;
  // The buffer has to go first, since a sync can only cover what the file system has been given.
  if (Flush(*s) != FileError::None) return s->error;
  const FileError synced = fs_.Sync(s->handle);
  if (synced != FileError::None) s->error = synced;
  return s->error;
}

FileError TextFiles::CloseFile(int slot) {
  Slot* s = SlotAt(slot);
  if (!s || s->mode == Mode::Closed) return FileError::Other;
  if (s->mode == Mode::Writing) Flush(*s);
  const FileError closed = fs_.Close(s->handle);
  // Taken before the slot is reset. An earlier error has precedence over one from the close, and a
  // failed close matters only after writing.
  FileError result = s->error;
  if (result == FileError::None && s->mode == Mode::Writing) result = closed;
  *s = Slot{};
  return result;
}

FileError TextFiles::RenameFile(const std::string& from, const std::string& to) {
  return fs_.Rename(from, to);
}

FileError TextFiles::DeleteFile(const std::string& path) { return fs_.Remove(path); }

FileError TextFiles::SyncFolder() { return fs_.SyncFolder(); }

}  // namespace tq
