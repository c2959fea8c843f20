/*
 * Reads the inputs of a worksheet run, the settings file and the list of names, and writes its
 * output file. Settings always come back usable: the defaults stand until the file has passed its
 * checks, and the source tells which case it was. Both ways of reading names end in one parser, so
 * a path and a descriptor follow the same rules.
 */
#include "sheet/sheet_files.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "card/card_names.h"
#include "runtime/whole_file.h"
#include "settings/settings_file.h"

namespace tq::sheet {

std::string SettingsNote(SettingsSource source) {
  switch (source) {
    case SettingsSource::File: return {};
    case SettingsSource::Missing:
      return "Файла настроек zolv.cfg в папке нет: взяты настройки по умолчанию.";
    case SettingsSource::Damaged:
      return "Файл настроек zolv.cfg повреждён или не читается: взяты настройки по умолчанию.";
  }
  return {};
}

LoadedSettings ReadSettings(const std::string& folder) {
  DiskFileSystem fs(folder);
  LoadedSettings loaded{SheetSettings::Defaults(), SettingsSource::File};
  // Absence is asked about first, because a failed read alone would be reported as Damaged.
  if (fs.Kind(kSettingsFileName) == EntryKind::None) {
    loaded.source = SettingsSource::Missing;
    return loaded;
  }
  // A settings file is a few bytes; anything far longer is not one.
  const auto bytes = ReadFileUpTo(fs, kSettingsFileName, kLongestSettingsFile);
  // This check must come before the bytes are indexed below; its tests run left to right, so the
  // content is looked at only once a read of acceptable length exists.
  if (!bytes || bytes->size() > kLongestSettingsFile || !IsWholeSettingsFile(*bytes)) {
    loaded.source = SettingsSource::Damaged;
    return loaded;
  }
  // One byte a setting, the value plus 100, as the window loads them.
  const auto value = [&](size_t i) {
    // The cast matters where char is signed: a byte of 200 means 100, but would otherwise be read
    // as -56 and give -156.
    return static_cast<unsigned char>((*bytes)[i]) - kSettingsByteOffset;
  };
  SheetSettings& s = loaded.settings;
  s.digits = value(0);
  s.pairs = value(1);
  s.problems = value(2);
  s.places = value(3);
  s.minus = static_cast<int16_t>(value(4));
  s.division = static_cast<int16_t>(value(5));
  return loaded;
}

namespace {

std::optional<std::vector<std::string>> NamesOf(std::optional<std::string> bytes, size_t most) {
  if (!bytes || bytes->size() > most) return std::nullopt;
  if (bytes->starts_with("\xEF\xBB\xBF")) bytes->erase(0, 3);
  std::vector<std::string> names;
  size_t start = 0;
  // With `<=` an empty text or one ending in a line feed gets a last, empty pass, which adds no
  // name. The loop ends because a line without a line feed sets start to size + 1.
  while (start <= bytes->size()) {
    size_t end = bytes->find('\n', start);
    if (end == std::string::npos) end = bytes->size();
    std::string line = bytes->substr(start, end - start);
    const size_t first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos) {
      const size_t last = line.find_last_not_of(" \t\r");
      names.push_back(line.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return names;
}

}  // namespace

std::optional<std::vector<std::string>> ReadNames(const std::string& path, size_t most) {
  DiskFileSystem fs(FolderOf(path));
  return NamesOf(ReadFileUpTo(fs, NameOf(path), most), most);
}

std::optional<std::vector<std::string>> ReadNamesFrom(int descriptor, size_t most) {
  std::string bytes;
  char buffer[4096];
  // One byte past the most tells a list that is too long.
  while (bytes.size() <= most) {
    const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
    // A signal that interrupts the read is no failure, so the read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(buffer, size_t(got));
  }
  // The last read may overshoot `most` by up to a buffer; NamesOf then refuses the list instead of
  // cutting it short.
  return NamesOf(std::move(bytes), most);
}

FileError WriteWhole(FileSystem& files, const std::string& name, std::string_view bytes) {
  // Asked before anything is written, so that a folder at the name, for one, is reported as
  // InTheWay.
  if (files.Kind(name) == EntryKind::Other) return FileError::InTheWay;
  return WriteFileWhole(files, name, bytes);
}

}  // namespace tq::sheet
