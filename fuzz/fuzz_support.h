#pragma once
// What the fuzz targets share: a check that stops the fuzzer with a readable line when a
// property fails, a private working folder that the program's own files go into, and the
// splitting of file bytes into lines the way the text files read them.

#include <string>
#include <string_view>
#include <vector>

namespace tq::fuzz {

// Prints what failed and aborts, so libFuzzer keeps the input as a crash.
[[noreturn]] void Fail(const char* what, const char* file, int line);

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::tq::fuzz::Fail(#condition, __FILE__, __LINE__))

// Makes a fresh temporary folder the current folder of the process (once), and returns it.
const std::string& EnterWorkFolder();
// Removes every file of the work folder, so each input starts in an empty folder.
void ClearWorkFolder();

void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);  // empty when missing
bool FileExists(const std::string& name);
// The files of the work folder, but for the lock file the program keeps in every folder it
// works in (the card's lock is taken on it).
std::vector<std::string> FileNames();

// Lines as the text files read them: CR LF, a lone LF or a lone CR ends a line; a last line
// without an end still counts.
std::vector<std::string> SplitLines(std::string_view bytes);

// Whether the bytes are a settings file as a save writes it: six bytes of settings with no line
// break among them and a name, each ended by CR LF.
bool WholeSettingsFile(const std::string& bytes);

}  // namespace tq::fuzz
