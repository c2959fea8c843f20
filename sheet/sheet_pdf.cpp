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
constexpr double kKeySize = 10, kFooterSize = 8.5;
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

  void Run() {
    for (size_t i = 0; i < document_.variants.size(); ++i) {
      if (i > 0) writer_.newPage();
      DrawSheet(i);
    }
    DrawKey();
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
    std::vector<std::vector<std::string>> lines;
  };
  static double LineHeight(double size) { return size * 1.3; }
  static double RowGap(double size) { return size * 1.1; }
  double NumberWidth(double size) { return Width("40. ", size); }
  double AnswerRoom(double size) { return Width(" = ", size) + size * 4.5; }
  double ColumnWidth(int columns) const {
    return (ContentWidth() - kColumnGap * (columns - 1)) / columns;
  }

  // The problems set at `size` in `columns`, each on one line unless `broken`; none when they
  // do not fit in `room` points of height.
  using Terms = std::vector<std::vector<std::string>>;  // each problem's terms on paper
  std::optional<Setting> TrySetting(const Terms& terms, double size, int columns, double room,
                                    bool broken) {
    const double textWidth = ColumnWidth(columns) - NumberWidth(size) - AnswerRoom(size);
    Setting setting{size, columns, {}};
    const size_t perColumn = (terms.size() + columns - 1) / columns;
    double height = 0;
    for (size_t i = 0; i < terms.size(); ++i) {
      auto lines = advances_.Wrap(terms[i], size, textWidth);
      if (!lines || (lines->size() > 1 && !broken)) return std::nullopt;
      if (i % perColumn == 0) height = 0;
      height += lines->size() * LineHeight(size) + RowGap(size);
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
    for (const Problem& problem : variant.problems) terms.push_back(PaperTerms(problem.text));
    for (bool broken : {false, true}) {
      const double smallest = broken ? kSmallestSize : kSmallestUnbrokenSize;
      for (double size = kLargestSize; size >= smallest; size -= kSizeStep)
        for (int columns : {2, 1})
          if (auto setting = TrySetting(terms, size, columns, room, broken)) return *setting;
    }
    if (auto setting = TrySetting(terms, kSmallestSize, 1, 1e9, true)) return *setting;
    Setting setting{kSmallestSize, 1, {}};
    for (const Problem& problem : variant.problems)
      setting.lines.push_back({PaperProblem(problem.text)});
    return setting;
  }

  void DrawSheet(size_t index) {
    const double right = width_ - kMarginX;
    double y = kMarginTop + 18;
    Text(kMarginX, y, document_.heading.empty() ? "Устный счёт" : document_.heading, 20, true);
    TextRight(right, y, VariantTitle(document_, index), 13, true);
    y += 30;
    const std::string nameLabel = "Фамилия, имя: ";
    Text(kMarginX, y, nameLabel, 11);
    const double nameStart = kMarginX + Width(nameLabel, 11);
    if (index < document_.names.size()) Text(nameStart, y - 1, document_.names[index], 11, true);
    const double classX = kMarginX + ContentWidth() * 0.58;
    Rule(nameStart, classX - 12, y + 2);
    const std::string classLabel = "Класс: ";
    Text(classX, y, classLabel, 11);
    const double dateX = kMarginX + ContentWidth() * 0.76;
    Rule(classX + Width(classLabel, 11), dateX - 12, y + 2);
    const std::string dateLabel = "Дата: ";
    Text(dateX, y, dateLabel, 11);
    Rule(dateX + Width(dateLabel, 11), right, y + 2);
    const double top = y + 22;

    const double footerTop =
        Footer({SettingsNote(document_.source), SettingsInWords(document_.settings),
                "Код листов: " + std::to_string(document_.seed) +
                    " (тот же код даёт те же листы). Вариант " + std::to_string(index + 1) +
                    " из " + std::to_string(document_.variants.size()) + "."});
    const Variant& variant = document_.variants[index];
    const double room = footerTop - 8 - top;
    DrawProblems(ChooseSetting(variant, room), top, room);
  }

  void DrawProblems(const Setting& set, double top, double room) {
    const double columnWidth = ColumnWidth(set.columns);
    const double numberWidth = NumberWidth(set.size);
    const size_t count = set.lines.size();
    const size_t perColumn = (count + set.columns - 1) / set.columns;
    // What the tallest column leaves of the room goes to the answers, spread between the rows
    // (up to a row's own height again).
    double tallest = 0;
    for (size_t start = 0; start < count; start += perColumn) {
      double height = 0;
      for (size_t i = start; i < std::min(start + perColumn, count); ++i)
        height += set.lines[i].size() * LineHeight(set.size) + RowGap(set.size);
      tallest = std::max(tallest, height);
    }
    const double gap = RowGap(set.size) + std::clamp((room - tallest) / double(perColumn), 0.0,
                                                     LineHeight(set.size) + RowGap(set.size));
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

  void DrawKey() {
    const double lineHeight = LineHeight(kKeySize);
    const double numberWidth = NumberWidth(kKeySize);
    const double textWidth = ContentWidth() - numberWidth;
    int page = 0;
    double y = 0, bottom = 0;
    const auto newPage = [&] {
      writer_.newPage();
      ++page;
      bottom = Footer({"Ответы. Код листов: " + std::to_string(document_.seed) + ". Страница " +
                       std::to_string(page) + "."}) -
               6;
      y = kMarginTop + 16;
      Text(kMarginX, y, "Ответы", 16, true);
      y += 14;
    };
    newPage();
    for (size_t v = 0; v < document_.variants.size(); ++v) {
      const Variant& variant = document_.variants[v];
      if (y + 2 * lineHeight + 16 > bottom) newPage();
      y += 16;
      Text(kMarginX, y, VariantTitle(document_, v), 11, true);
      y += 4;
      for (size_t i = 0; i < variant.problems.size(); ++i) {
        const Problem& problem = variant.problems[i];
        std::vector<std::string> pieces = PaperTerms(problem.text);
        pieces.push_back("= " + PaperNumber(problem.value));
        const auto lines =
            advances_.Wrap(pieces, kKeySize, textWidth)
                .value_or(std::vector<std::string>{PaperProblem(problem.text) + " = " +
                                                   PaperNumber(problem.value)});
        if (y + lines.size() * lineHeight > bottom) newPage();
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
};

}  // namespace

std::string RenderPdf(const SheetDocument& document) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    writer.setResolution(kResolution);
    writer.setTitle("Устный счёт");
    writer.setCreator("Tallyquin");
    Renderer(document, writer).Run();
  }
  buffer.close();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace tq::sheet
