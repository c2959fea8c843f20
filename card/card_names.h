#pragma once
// Which names are pupil names, and the names of a pupil's card and of the card's temporary
// files in the working folder. Sign-in, the card and the class report all go by these.

#include <optional>
#include <string>
#include <string_view>

namespace tq {

// A pupil name holds 1 to this many characters, every one a Latin letter.
inline constexpr size_t kLongestPupilName = 12;

// Whether every character is a Latin letter, "A" to "Z" or "a" to "z".
bool IsLatinLetters(std::string_view name);
// Whether `name` is a pupil name: 1 to kLongestPupilName Latin letters.
bool IsPupilName(std::string_view name);

std::string CardFileName(std::string_view pupil);    // NAME.xls, the card
std::string CopyFileName(std::string_view pupil);    // NAME_.xls, left by an earlier drill start
std::string BesideFileName(std::string_view pupil);  // NAME.xls.new, a new card being written

// Whether a file named `fileName` could be taken for a card or one of its temporary files by
// the program or by a spreadsheet: it ends in ".xls" or ".xls.new" in any letter case. Other
// programs never write there.
bool MayPassForACard(std::string_view fileName);

// The pupil whose card, copy or new card `fileName` is; none for any other name.
std::optional<std::string> PupilOfCard(std::string_view fileName);
std::optional<std::string> PupilOfCopy(std::string_view fileName);
std::optional<std::string> PupilOfBeside(std::string_view fileName);

}  // namespace tq
