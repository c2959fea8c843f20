#pragma once
// The worksheets of one run as data, before they are drawn: the settings they were made for and
// where those came from, the seed, the variants, the pupils' names and the title. The command
// line builds one; the renderer draws it.

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/sheet_files.h"
#include "sheet/worksheet.h"

namespace tq::sheet {

struct SheetDocument {
  SheetSettings settings;
  // Where the settings that count came from: File also when the options gave every one.
  SettingsSource source = SettingsSource::File;
  uint32_t seed = 0;
  std::vector<Variant> variants;
  std::vector<std::string> names;     // one a variant, UTF-8; empty: a line to write the name on
  std::string title = "Устный счёт";  // heads every sheet, UTF-8
};

}  // namespace tq::sheet
