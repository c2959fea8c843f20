#pragma once
// The worksheets as one PDF, drawn with Qt's own PDF writer: A4 portrait, the fonts embedded,
// every text real text. A sheet a variant (heading with the title, the pupil's name and a
// "Решено" line, numbered problems in one or two columns spread over the page with room for
// the answers, the settings and the seed in its footer), and the answer key on pages of its
// own. Needs a QGuiApplication for its fonts; writes no file.

#include <string>

#include "sheet/sheet_document.h"

namespace tq::sheet {

// What a PDF holds: the sheets with the key on pages of its own after them, the sheets
// alone, or the key alone.
enum class PdfPart { SheetsAndKey, Sheets, Key };

// The PDF's bytes.
std::string RenderPdf(const SheetDocument& document, PdfPart part = PdfPart::SheetsAndKey);

}  // namespace tq::sheet
