#include "sheet/sheet_pdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace tq::sheet {
namespace {

// Device units per point: the writer works at ten times the point grid.
constexpr int kResolution = 720;
constexpr double kUnit = kResolution / 72.0;
constexpr double kMarginX = 42, kMarginTop = 40, kMarginBottom = 34;  // points
constexpr double kColumnGap = 20;
constexpr double kLargestSize = 14, kSmallestUnbrokenSize = 10, kSmallestSize = 6;
constexpr double kSizeStep = 0.5;
constexpr size_t kMostInOneColumn = 20;
constexpr double kSmallestOneColumnSize = 12;
constexpr double kKeySize = 10, kFooterSize = 8.5, kRuleSize = 10.5;
constexpr const char* kFontFamily = "DejaVu Sans";

QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QFont FontOf(double points, bool bold = false) {
  QFont font(kFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  // Digits, signs and Cyrillic need no shaping rules, and drawing a few thousand lines without
  // them takes a fraction of the time. Without kerning a text's advance is the sum of its
  // characters' advances, which the layout relies on.
  font.setStyleStrategy(QFont::PreferNoShaping);
  font.setKerning(false);
  return font;
}

std::string VariantTitle(const SheetDocument& document, size_t i) {
  std::string title = "Вариант " + std::to_string(i + 1);
  if (i < document.names.size()) title += " — " + document.names[i];
  return title;
}

// A problem's number as it opens its first line, as wide as "40. ": a figure space, as wide
// as a digit, stands for a missing tens digit, so that the numbers stand right-aligned and
// each first line is drawn in one piece.
std::string Numbered(size_t number) {
  return (number < 10 ? "\u2007" : "") + std::to_string(number) + ". ";
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    const size_t blank = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  return words;
}

// The advance of a text per point of its size, in points: the sum of its characters'
// advances, each measured once. A text's advance grows with its size, so the layout is
// arithmetic, and a page's texts are shaped only to be drawn.
class Advances {
 public:
  explicit Advances(QPaintDevice& device)
      : regular_(FontOf(kSize), &device), bold_(FontOf(kSize, true), &device) {}

  double Of(const std::string& text, bool bold = false) {
    const QFontMetricsF& metrics = bold ? bold_ : regular_;
    auto& ascii = bold ? boldAscii_ : ascii_;
    double advance = 0;
    const auto measure = [&](char32_t c) {
      return metrics.horizontalAdvance(QString::fromUcs4(&c, 1)) / kUnit / kSize;
    };
    for (size_t i = 0; i < text.size();) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x80) {
        if (ascii[byte] < 0) ascii[byte] = measure(byte);
        advance += ascii[byte];
        ++i;
        continue;
      }
      // One character of UTF-8, measured once.
      size_t end = i + 1;
      while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
      auto& cache = bold ? boldCache_ : cache_;
      const std::string character = text.substr(i, end - i);
      auto found = cache.find(character);
      if (found == cache.end()) {
        const QString q = Q(character);
        found = cache.emplace(character, metrics.horizontalAdvance(q) / kUnit / kSize).first;
      }
      advance += found->second;
      i = end;
    }
    return advance;
  }

  // `pieces` joined by blanks into lines at most `width` points wide at `size`; none when one
  // piece alone is wider.
  std::optional<std::vector<std::string>> Wrap(const std::vector<std::string>& pieces, double size,
                                               double width) {
    const double blank = Of(" ") * size;
    std::vector<std::string> lines;
    std::string line;
    double used = 0;
    for (const std::string& piece : pieces) {
      const double advance = Of(piece) * size;
      if (advance > width) return std::nullopt;
      if (!line.empty() && used + blank + advance <= width) {
        line += ' ' + piece;
        used += blank + advance;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line = piece;
      used = advance;
    }
    lines.push_back(line);
    return lines;
  }

 private:
  static constexpr double kSize = 100;
  QFontMetricsF regular_, bold_;
  std::array<double, 128> ascii_ = Unmeasured(), boldAscii_ = Unmeasured();
  std::unordered_map<std::string, double> cache_, boldCache_;
  static std::array<double, 128> Unmeasured() {
    std::array<double, 128> none;
    none.fill(-1);
    return none;
  }
};

class Renderer {
 public:
  Renderer(const SheetDocument& document, QPdfWriter& writer)
      : document_(document), writer_(writer), painter_(&writer), advances_(writer) {
    width_ = writer.width() / kUnit;
    height_ = writer.height() / kUnit;
  }

  void Run(PdfPart part) {
    if (part != PdfPart::Key)
      for (size_t i = 0; i < document_.variants.size(); ++i) {
        if (i > 0) writer_.newPage();
        DrawSheet(i);
      }
    if (part != PdfPart::Sheets) DrawKey(part == PdfPart::Key);
    painter_.end();
  }

 private:
  double ContentWidth() const { return width_ - 2 * kMarginX; }

  void Text(double x, double baseline, const std::string& text, double size, bool bold = false) {
    painter_.setFont(FontOf(size, bold));
    painter_.drawText(QPointF(x * kUnit, baseline * kUnit), Q(text));
  }
  void TextRight(double right, double baseline, const std::string& text, double size,
                 bool bold = false) {
    Text(right - Width(text, size, bold), baseline, text, size, bold);
  }
  double Width(const std::string& text, double size, bool bold = false) {
    return advances_.Of(text, bold) * size;
  }
  void Rule(double x1, double x2, double y, double weight = 0.5) {
    painter_.setPen(QPen(Qt::black, weight * kUnit));
    painter_.drawLine(QPointF(x1 * kUnit, y * kUnit), QPointF(x2 * kUnit, y * kUnit));
  }

  // A text set within `width`: the largest size from `largest` down to `smallest` (in half
  // points) at which it takes at most `most` lines, broken between words, and a word wider
  // than a line between its characters; at the smallest size it takes the lines it needs.
  struct Fitted {
    double size = 0;
    std::vector<std::string> lines;
  };
  Fitted Fit(const std::string& text, double largest, double smallest, double width, size_t most,
             bool bold) {
    Fitted fitted;
    for (double size = largest; size >= smallest - 1e-9; size -= kSizeStep) {
      fitted = {size, BreakLines(text, size, width, bold)};
      if (fitted.lines.size() <= most) break;
    }
    return fitted;
  }
  std::vector<std::string> BreakLines(const std::string& text, double size, double width,
                                      bool bold) {
    std::vector<std::string> lines;
    std::string line;
    const auto widthOf = [&](const std::string& t) { return Width(t, size, bold); };
    for (const std::string& word : Words(text)) {
      if (word.empty()) continue;
      if (!line.empty() && widthOf(line + ' ' + word) <= width) {
        line += ' ' + word;
        continue;
      }
      if (!line.empty()) lines.push_back(line);
      line = word;
      // A word wider than the line: as many characters as fit, then the rest on.
      while (widthOf(line) > width) {
        size_t cut = 0, next = 0;
        while (next < line.size()) {
          size_t end = next + 1;
          while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
          if (widthOf(line.substr(0, end)) > width) break;
          cut = next = end;
        }
        if (cut == 0) break;  // not even one character fits: it stands alone
        lines.push_back(line.substr(0, cut));
        line.erase(0, cut);
      }
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }

  // The footer's texts, each broken between words to the page's width, at the page's foot;
  // the top of the footer.
  double Footer(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
      if (text.empty()) continue;
      for (std::string& line : advances_.Wrap(Words(text), kFooterSize, ContentWidth())
                                   .value_or(std::vector<std::string>{text}))
        lines.push_back(std::move(line));
    }
    double baseline = height_ - kMarginBottom - 11 * (double(lines.size()) - 1);
    const double top = baseline - 11;
    for (const std::string& line : lines) {
      Text(kMarginX, baseline, line, kFooterSize);
      baseline += 11;
    }
    Rule(kMarginX, width_ - kMarginX, top, 0.4);
    return top;
  }

  // How the problems of a sheet are set: font size, columns and every problem's lines.
  struct Setting {
    double size = 0;
    int columns = 1;
    bool broken = false;
    std::vector<std::vector<std::string>> lines;
  };
  static double LineHeight(double size) { return size * 1.3; }
  // The gap between problems, narrower for problems over several lines (a line's gap more
  // between them reads as well).
  static double RowGap(double size, bool broken = false) { return size * (broken ? 0.6 : 1.1); }
  double NumberWidth(double size) { return Width("40. ", size); }
  // After the "=": a blank, then the answer's own length at the sheet's size with a quarter
  // more for a hand, and a further size's width; never less than four sizes.
  double AnswerRoom(double size) const {
    return (blankEquals_ + std::max(widestAnswer_ * 1.25 + 1, 4.0)) * size;
  }
  double ColumnWidth(int columns) const {
    return (ContentWidth() - kColumnGap * (columns - 1)) / columns;
  }

  // A problem's terms over lines `width` wide, its last line leaving the answer's room: the
  // fewest last terms that need it go on a line of their own.
  std::optional<std::vector<std::string>> Broken(const std::vector<std::string>& terms, double size,
                                                 double width) {
    const double last = width - AnswerRoom(size);
    for (size_t apart = 0; apart < terms.size(); ++apart) {
      const std::vector<std::string> head(terms.begin(), terms.end() - apart);
      auto lines = advances_.Wrap(head, size, width);
      if (!lines) return std::nullopt;
      if (apart == 0) {
        if (Width(lines->back(), size) <= last) return lines;
        continue;
      }
      const auto tail = advances_.Wrap({terms.end() - apart, terms.end()}, size, last);
      if (!tail || tail->size() > 1) return std::nullopt;
      lines->push_back(tail->front());
      return lines;
    }
    return std::nullopt;
  }

  // The problems set at `size` in `columns`, each on one line unless `broken`; none when they
  // do not fit in `room` points of height.
  using Terms = std::vector<std::vector<std::string>>;  // each problem's terms on paper
  std::optional<Setting> TrySetting(const Terms& terms, double size, int columns, double room,
                                    bool broken) {
    const double lineWidth = ColumnWidth(columns) - NumberWidth(size);
    Setting setting{size, columns, broken, {}};
    const size_t perColumn = (terms.size() + columns - 1) / columns;
    double height = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
      auto lines = broken ? Broken(terms[i], size, lineWidth)
                          : advances_.Wrap(terms[i], size, lineWidth - AnswerRoom(size));
      if (!lines || (lines->size() > 1 && !broken)) return std::nullopt;
      if (i % perColumn == 0) height = 0;
      height += lines->size() * LineHeight(size) + RowGap(size, broken);
      if (height > room) return std::nullopt;
      setting.lines.push_back(std::move(*lines));
    }
    return setting;
  }

  // The largest size at which every problem stands on one line, down to a size still easy to
  // read, two columns before one; else the largest at which they fit broken over lines. The
  // bounds of the command line keep every sheet within one page; should one ever not fit, its
  // problems are set at the smallest size in one column all the same.
  Setting ChooseSetting(const Variant& variant, double room) {
    Terms terms;
    widestAnswer_ = 0;
    blankEquals_ = advances_.Of(" = ");
    for (const Problem& problem : variant.problems) {
      terms.push_back(PaperTerms(problem.text));
      widestAnswer_ = std::max(widestAnswer_, advances_.Of(PaperNumber(problem.value)));
    }
    // A short sheet in one column, its rows spread down the page, while it reads large.
    if (terms.size() <= kMostInOneColumn)
      for (double size = kLargestSize; size >= kSmallestOneColumnSize; size -= kSizeStep)
        if (auto setting = TrySetting(terms, size, 1, room, false)) return *setting;
    for (bool broken : {false, true}) {
      const double smallest = broken ? kSmallestSize : kSmallestUnbrokenSize;
      for (double size = kLargestSize; size >= smallest; size -= kSizeStep)
        for (int columns : {2, 1})
          if (auto setting = TrySetting(terms, size, columns, room, broken)) return *setting;
    }
    if (auto setting = TrySetting(terms, kSmallestSize, 1, 1e9, true)) return *setting;
    Setting setting{kSmallestSize, 1, true, {}};
    for (const Problem& problem : variant.problems)
      setting.lines.push_back({PaperProblem(problem.text)});
    return setting;
  }

  void DrawSheet(size_t index) {
    const double right = width_ - kMarginX;
    const Variant& variant = document_.variants[index];
    // The title, smaller and over two lines when long, beside the variant's number.
    const std::string number = "Вариант " + std::to_string(index + 1);
    const double numberWidth = Width(number, 13, true);
    double y = kMarginTop + 18;
    Text(right - numberWidth, y, number, 13, true);
    const Fitted title = Fit(document_.title, 20, 12, ContentWidth() - numberWidth - 16, 2, true);
    for (size_t l = 0; l < title.lines.size(); ++l) {
      if (l > 0) y += title.size * 1.2;
      Text(kMarginX, y, title.lines[l], title.size, true);
    }

    // The pupil's name over the whole width, smaller and over two lines when long, or a rule
    // to write it on.
    y += 30;
    const std::string nameLabel = "Фамилия, имя: ";
    Text(kMarginX, y, nameLabel, 11);
    const double nameStart = kMarginX + Width(nameLabel, 11);
    if (index < document_.names.size()) {
      const Fitted name = Fit(document_.names[index], 11, 7, right - nameStart, 2, true);
      for (size_t l = 0; l < name.lines.size(); ++l) {
        if (l > 0) y += name.size * 1.3;
        Text(nameStart, y - 1, name.lines[l], name.size, true);
      }
    }
    Rule(nameStart, right, y + 2);

    // Class, date, and how many the pupil solved, of how many.
    y += 26;
    const std::string classLabel = "Класс: ", dateLabel = "Дата: ", solvedLabel = "Решено: ";
    const std::string of = " из " + std::to_string(variant.problems.size());
    Text(kMarginX, y, classLabel, 11);
    const double dateX = kMarginX + ContentWidth() * 0.3;
    Rule(kMarginX + Width(classLabel, 11), dateX - 14, y + 2);
    Text(dateX, y, dateLabel, 11);
    const double solvedX = kMarginX + ContentWidth() * 0.66;
    Rule(dateX + Width(dateLabel, 11), solvedX - 14, y + 2);
    Text(solvedX, y, solvedLabel, 11);
    const double ofX = right - Width(of, 11);
    Rule(solvedX + Width(solvedLabel, 11), ofX, y + 2);
    Text(ofX, y, of, 11);

    // The rule of the quotients where the pupil reads before starting.
    const SheetSettings& settings = variant.settings ? *variant.settings : document_.settings;
    if (settings.division == 1) {
      y += 8;
      for (const std::string& line :
           BreakLines(CutRule(settings.places), kRuleSize, ContentWidth(), false)) {
        y += kRuleSize * 1.3;
        Text(kMarginX, y, line, kRuleSize);
      }
    }
    const double top = y + 20;

    const double footerTop =
        Footer({SettingsNote(document_.source), SettingsInWords(settings),
                "Код листов: " + std::to_string(document_.seed) +
                    " (тот же код даёт те же листы). Вариант " + std::to_string(index + 1) +
                    " из " + std::to_string(document_.variants.size()) + "."});
    const double room = footerTop - 8 - top;
    DrawProblems(ChooseSetting(variant, room), top, room);
  }

  void DrawProblems(const Setting& set, double top, double room) {
    const double columnWidth = ColumnWidth(set.columns);
    const double numberWidth = NumberWidth(set.size);
    const size_t count = set.lines.size();
    const size_t perColumn = (count + set.columns - 1) / set.columns;
    // What the tallest column leaves of the room is spread between the rows, and as much again
    // under the last: room to work in, and a page filled to its foot.
    double tallest = 0;
    for (size_t start = 0; start < count; start += perColumn) {
      double height = 0;
      for (size_t i = start; i < std::min(start + perColumn, count); ++i)
        height += set.lines[i].size() * LineHeight(set.size) + RowGap(set.size, set.broken);
      tallest = std::max(tallest, height);
    }
    const double gap =
        RowGap(set.size, set.broken) + std::max((room - tallest) / double(perColumn), 0.0);
    double baseline = 0;
    for (size_t i = 0; i < count; ++i) {
      const double x = kMarginX + (i / perColumn) * (columnWidth + kColumnGap);
      // Each column starts at the top.
      baseline = i % perColumn == 0 ? top + set.size : baseline + gap;
      const std::vector<std::string>& lines = set.lines[i];
      for (size_t l = 0; l < lines.size(); ++l) {
        if (l > 0) baseline += LineHeight(set.size);
        const std::string text = lines[l] + (l + 1 == lines.size() ? " =" : "");
        if (l == 0) {
          Text(x, baseline, Numbered(i + 1) + text, set.size);
        } else {
          Text(x + numberWidth, baseline, text, set.size);
        }
      }
      const double equals = x + numberWidth + Width(lines.back(), set.size);
      Rule(equals + Width(" = ", set.size), x + columnWidth, baseline + 2, 0.5);
      baseline += LineHeight(set.size);
    }
  }

  // The key: every variant's problems with their values, a variant's heading again on a page
  // it goes on to. `alone`: the PDF holds the key only, which starts on its first page.
  void DrawKey(bool alone) {
    const double lineHeight = LineHeight(kKeySize);
    const double numberWidth = NumberWidth(kKeySize);
    const double textWidth = ContentWidth() - numberWidth;
    int page = 0;
    double y = 0, bottom = 0;
    const auto heading = [&](size_t v, bool goesOn) {
      const Fitted title = Fit(VariantTitle(document_, v) + (goesOn ? " (продолжение)" : ""), 11, 8,
                               ContentWidth(), 2, true);
      for (size_t l = 0; l < title.lines.size(); ++l) {
        y += l == 0 ? 16 : title.size * 1.25;
        Text(kMarginX, y, title.lines[l], title.size, true);
      }
      y += 4;
    };
    const auto newPage = [&] {
      if (page > 0 || !alone) writer_.newPage();
      ++page;
      bottom = Footer({"Ответы. Код листов: " + std::to_string(document_.seed) + ". Страница " +
                       std::to_string(page) + "."}) -
               6;
      y = kMarginTop;
      const Fitted title = Fit("Ответы — " + document_.title, 16, 10, ContentWidth(), 2, true);
      for (size_t l = 0; l < title.lines.size(); ++l) {
        y += l == 0 ? 16 : title.size * 1.2;
        Text(kMarginX, y, title.lines[l], title.size, true);
      }
      y += 14;
    };
    newPage();
    for (size_t v = 0; v < document_.variants.size(); ++v) {
      const Variant& variant = document_.variants[v];
      if (y + 2 * lineHeight + 36 > bottom) newPage();
      heading(v, false);
      for (size_t i = 0; i < variant.problems.size(); ++i) {
        const Problem& problem = variant.problems[i];
        std::vector<std::string> pieces = PaperTerms(problem.text);
        pieces.push_back("= " + PaperNumber(problem.value));
        const auto lines =
            advances_.Wrap(pieces, kKeySize, textWidth)
                .value_or(std::vector<std::string>{PaperProblem(problem.text) + " = " +
                                                   PaperNumber(problem.value)});
        if (y + lines.size() * lineHeight > bottom) {
          newPage();
          heading(v, true);
        }
        y += lineHeight;
        for (size_t l = 0; l < lines.size(); ++l) {
          if (l > 0) y += lineHeight;
          if (l == 0) {
            Text(kMarginX, y, Numbered(i + 1) + lines[l], kKeySize);
          } else {
            Text(kMarginX + numberWidth, y, lines[l], kKeySize);
          }
        }
      }
    }
  }

  const SheetDocument& document_;
  QPdfWriter& writer_;
  QPainter painter_;
  Advances advances_;
  double width_ = 0, height_ = 0;  // points
  // Per point of size, for the sheet being drawn: its widest answer and " = ".
  double widestAnswer_ = 0, blankEquals_ = 0;
};

}  // namespace

std::string RenderPdf(const SheetDocument& document, PdfPart part) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setResolution(kResolution);
    writer.setTitle(Q(part == PdfPart::Key ? "Ответы — " + document.title : document.title));
    writer.setCreator("Tallyquin");
    Renderer(document, writer).Run(part);
  }
  buffer.close();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace tq::sheet
