/*
 * Maps pupil names to file names and back. Going back, an ending is stripped and the rest must
 * itself be a pupil name, which keeps the kinds apart: "Ann_.xls" also ends in ".xls", but "Ann_"
 * is not all letters, so it is a copy and no card. The functions that build names do not check the
 * pupil name they get.
 */
#include "card/card_names.h"

#include <algorithm>

#include "runtime/codes.h"

namespace tq {
namespace {

// The functions that build file names spell these endings out again; both places must change
// together.
constexpr std::string_view kCardEnding = ".xls";
constexpr std::string_view kCopyEnding = "_.xls";
constexpr std::string_view kBesideEnding = ".xls.new";

std::optional<std::string> PupilBefore(std::string_view fileName, std::string_view ending) {
  // Case counts here: "Ann.XLS" yields no pupil, though MayPassForACard accepts it.
  if (!fileName.ends_with(ending)) return std::nullopt;
  const std::string_view pupil = fileName.substr(0, fileName.size() - ending.size());
  if (!IsPupilName(pupil)) return std::nullopt;
  return std::string(pupil);
}

}  // namespace

bool IsLatinLetters(std::string_view name) {
  // True for an empty name, hence the separate test in IsPupilName.
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool IsPupilName(std::string_view name) {
  return !name.empty() && name.size() <= kLongestPupilName && IsLatinLetters(name);
}

bool MayPassForACard(std::string_view fileName) {
  const std::string lower = LatinLower(fileName);
  // "_.xls" needs no test of its own, as it ends in ".xls".
  return lower.ends_with(kCardEnding) || lower.ends_with(kBesideEnding);
}

std::string CardFileName(std::string_view pupil) { return std::string(pupil) + ".xls"; }
std::string CopyFileName(std::string_view pupil) { return std::string(pupil) + "_.xls"; }
std::string BesideFileName(std::string_view pupil) { return std::string(pupil) + ".xls.new"; }

std::optional<std::string> PupilOfCard(std::string_view fileName) {
  return PupilBefore(fileName, kCardEnding);
}
std::optional<std::string> PupilOfCopy(std::string_view fileName) {
  return PupilBefore(fileName, kCopyEnding);
}
std::optional<std::string> PupilOfBeside(std::string_view fileName) {
  return PupilBefore(fileName, kBesideEnding);
}

}  // namespace tq
