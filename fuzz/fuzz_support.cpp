/*
 * Gives the fuzz targets their working folder, file helpers and line checks. The first call of
 * EnterWorkFolder makes the folder and the process's current one, so WriteFile, ReadFile and
 * FileExists, which take bare names, need that call before them. ClearWorkFolder and FileNames
 * make it themselves.
 */
#include "fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/folder_lock.h"

namespace tq::fuzz {

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "property failed: %s (%s:%d)\n", what, file, line);
  std::abort();
}

const std::string& EnterWorkFolder() {
  static const std::string folder = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tallyquin-fuzz-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so from here on pattern holds the
    // real path.
    if (!mkdtemp(pattern.data())) Fail("mkdtemp", __FILE__, __LINE__);
    std::filesystem::current_path(pattern);
    // Best effort: the folder goes when the fuzzer ends normally.
    std::atexit([] {
      std::error_code ignored;
      // The exit handler captures nothing and removes whatever folder is current, so nothing may
      // change the current folder after this call.
      const auto here = std::filesystem::current_path(ignored);
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
      std::filesystem::remove_all(here, ignored);
    });
    return pattern;
  }();
  return folder;
}

void ClearWorkFolder() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(EnterWorkFolder(), ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

std::vector<std::string> FileNames() {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(EnterWorkFolder(), ignored))
    if (entry.path().filename() != kFolderLockFileName)
      names.push_back(entry.path().filename().string());
  return names;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // Skipping the LF keeps CR LF one line end: "a\r\nb" gives "a" and "b" with no empty line
      // between.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool WholeSettingsFile(const std::string& bytes) {
  // Ten bytes is the least: six settings, CR LF, an empty name, CR LF. Testing the size first also
  // keeps the offsets 6 and 8 within the text.
  if (bytes.size() < 10 || bytes.compare(6, 2, "\r\n") != 0) return false;
  if (bytes.substr(0, 6).find_first_of("\r\n") != std::string::npos) return false;
  const std::string line2 = bytes.substr(8);
  return line2.size() >= 2 && line2.compare(line2.size() - 2, 2, "\r\n") == 0 &&
         line2.substr(0, line2.size() - 2).find_first_of("\r\n") == std::string::npos;
}

}  // namespace tq::fuzz
