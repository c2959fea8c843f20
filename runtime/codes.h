#pragma once
// Character codes of the Windows-1251 code page, the one-byte encoding every text of the core
// and every file uses, and the conversions to and from UTF-8 that the hosts apply at their
// edges (Qt strings, the script driver's script and transcript).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq {

// The one-character text of a code from 0 to 255; the empty text for any other code.
std::string CharFromCode(int code);

// The code (0 to 255) of the first character; 0 for the empty text.
int16_t CodeOfChar(std::string_view text);

// UTF-8 to Windows-1251. A character without a Windows-1251 code, and a byte that is not
// valid UTF-8, becomes "?".
std::string Cp1251FromUtf8(std::string_view utf8);

// Windows-1251 to UTF-8. The one code without a character (0x98) becomes "?".
std::string Utf8FromCp1251(std::string_view cp1251);

// Shorthand for the program's own fixed texts, written as UTF-8 literals in the source.
inline std::string Cp1251(std::string_view utf8) { return Cp1251FromUtf8(utf8); }

// The length (1 to 4) of the valid UTF-8 sequence that begins at byte `at` of `bytes`; 0 when
// none does there (a stray or cut-off byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t Utf8SequenceAt(std::string_view bytes, size_t at);
// The characters of valid UTF-8; none when the text is not valid UTF-8.
std::optional<size_t> Utf8Length(std::string_view text);

// The text with the Latin capitals "A" to "Z" made small, every other byte as it stands: for
// names compared without letter case, as some file systems and programs compare them.
std::string LatinLower(std::string_view text);

}  // namespace tq
