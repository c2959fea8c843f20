#pragma once
// The worksheets as one PDF, drawn with Qt's own PDF writer: A4 portrait, the fonts embedded,
// every text real text. A sheet a variant (heading with the title, the pupil's name and a
// "Решено" line, numbered problems in one or two columns spread over the page with room for
// the answers, the settings and the seed in its footer), and the answer key on pages of its
// own. Needs a QGuiApplication for its fonts; writes no file.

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

// What a PDF holds: the sheets with the key on pages of its own after them, the sheets
// alone, or the key alone.
enum class PdfPart { SheetsAndKey, Sheets, Key };

// The PDF's bytes.
std::string RenderPdf(const SheetDocument& document, PdfPart part = PdfPart::SheetsAndKey);

}  // namespace tq::sheet
