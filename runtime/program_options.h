#pragma once
// The two options every program of the project answers before anything else: --help prints
// the program's help text and --version its name, version and licence, both on standard
// output. What a program does with the rest of its command line is its own.

#include <optional>
#include <string>
#include <string_view>

namespace tq {

// "NAME VERSION" on the first line, then the copyright and the licence.
std::string VersionText(std::string_view program);

// When the command line holds --help (or -h) or --version before any "--", prints the help
// text or the version text and gives the exit status 0; otherwise prints nothing and gives
// nothing.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view help);

}  // namespace tq
