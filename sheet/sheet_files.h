#pragma once
// The files a worksheet run reads and writes, all through the runtime's file port: the
// settings file of the pupils' folder (read only, never put right), the names file, and the
// PDF, written whole or not at all. Which names the PDF may not take is decided here too.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/file_system.h"
#include "sheet/worksheet.h"

namespace tq::sheet {

// What became of the settings file: read, missing, or there but not one a save writes.
enum class SettingsSource { File, Missing, Damaged };
struct LoadedSettings {
  SheetSettings settings;  // the defaults unless the file was read
  SettingsSource source = SettingsSource::File;
};
// Reads "zolv.cfg" of `folder` as the window's start-up does, without changing anything in
// the folder: a file a crash left half written is not put right here, only not used.
LoadedSettings ReadSettings(const std::string& folder);
// What a sheet says of settings that were not read from the file (UTF-8); empty when they were.
std::string SettingsNote(SettingsSource source);

// The lines of a names file (UTF-8, LF or CR LF, an optional byte-order mark), empty lines
// and surrounding blanks dropped. None when the file cannot be read whole or holds more than
// `most` bytes.
std::optional<std::vector<std::string>> ReadNames(const std::string& path, size_t most);
// The same from an open descriptor (standard input: a launcher's list of the class), read to
// its end or one byte past `most`.
std::optional<std::vector<std::string>> ReadNamesFrom(int descriptor, size_t most);

// Writes `bytes` as the file `name` of the folder of `files`, whole (runtime/whole_file.h): on
// a failure the old file, or none, stays at the name. Only a file (or a link, which the rename
// replaces, never its target) gives way: anything else there is InTheWay.
FileError WriteWhole(FileSystem& files, const std::string& name, std::string_view bytes);

}  // namespace tq::sheet
