/*
 * Scans the arguments from left to right and prints the help or version text for the first option
 * that asks for one; later options are then not looked at.
 */
#include "runtime/program_options.h"

#include <cstdio>

namespace tq {

std::string VersionText(std::string_view program) {
  std::string text(program);
  text += " " TALLYQUIN_VERSION
          "\n"
          "Copyright (C) 2026 Tallyquin developers\n"
          "License GPL-3.0-or-later: GNU GPL version 3 or later "
          "<https://www.gnu.org/licenses/gpl-3.0.html>.\n"
          "This is free software: you are free to change and redistribute it.\n"
          "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv, std::string_view program,
                                       std::string_view help) {
  // Starts at 1 because argv[0] is the program's own name.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    std::string text;
    if (arg == "--help" || arg == "-h")
      text = help;
    else if (arg == "--version")
      text = VersionText(program);
    else
      continue;
    // Written by length, so the text goes out whole whatever bytes it holds.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return 0;
  }
  return std::nullopt;
}

}  // namespace tq
