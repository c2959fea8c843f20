#pragma once
// The worksheets as one PDF, drawn with Qt's own PDF writer: A4 portrait, the fonts embedded,
// every text real text. A sheet a variant (heading, numbered problems in one or two columns
// with room for the answers, the settings and the seed in its footer), then the answer key on
// pages of its own. Needs a QGuiApplication for its fonts; writes no file.

#include <cstdint>
#include <string>
#include <vector>

#include "sheet/sheet_files.h"
#include "sheet/worksheet.h"

namespace tq::sheet {

struct SheetDocument {
  SheetSettings settings;
  SettingsSource source = SettingsSource::File;
  uint32_t seed = 0;
  std::vector<Variant> variants;
  std::vector<std::string> names;  // one a variant, UTF-8; empty: a line to write the name on
  std::string heading;             // UTF-8; empty: the worksheets' own heading
};

// The PDF's bytes.
std::string RenderPdf(const SheetDocument& document);

}  // namespace tq::sheet
