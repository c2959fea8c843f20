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
#include <optional>

namespace tq::sheet {
namespace {

// Device units per point: the writer works at ten times the point grid.
constexpr int kResolution = 720;
constexpr double kUnit = kResolution / 72.0;
constexpr double kMarginX = 42, kMarginTop = 40, kMarginBottom = 34;  // points
constexpr double kColumnGap = 20;
constexpr double kLargestSize = 14, kSmallestUnbrokenSize = 10, kSmallestSize = 6;
constexpr double kSizeStep = 0.5;
constexpr double kKeySize = 10;
constexpr const char* kFontFamily = "DejaVu Sans";

QString Q(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

QFont FontOf(double points, bool bold = false) {
  QFont font(kFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

// Lines of `pieces` joined by blanks, each line at most `width` wide; none when one piece alone
// is wider.
std::optional<std::vector<QString>> Wrap(const std::vector<std::string>& pieces,
                                         const QFontMetricsF& metrics, double width) {
  std::vector<QString> lines;
  QString line;
  for (const std::string& piece : pieces) {
    const QString next = line.isEmpty() ? Q(piece) : line + ' ' + Q(piece);
    if (metrics.horizontalAdvance(next) <= width) {
      line = next;
      continue;
    }
    if (line.isEmpty()) return std::nullopt;
    lines.push_back(line);
    line = Q(piece);
    if (metrics.horizontalAdvance(line) > width) return std::nullopt;
  }
  lines.push_back(line);
  return lines;
}

std::string VariantTitle(const SheetDocument& document, size_t i) {
  std::string title = "Вариант " + std::to_string(i + 1);
  if (i < document.names.size()) title += " — " + document.names[i];
  return title;
}

class Renderer {
 public:
  Renderer(const SheetDocument& document, QPdfWriter& writer)
      : document_(document), writer_(writer), painter_(&writer) {
    width_ = writer.width() / kUnit;
    height_ = writer.height() / kUnit;
  }

  void Run() {
    bool first = true;
    for (size_t i = 0; i < document_.variants.size(); ++i) {
      if (!first) writer_.newPage();
      first = false;
      DrawSheet(i);
    }
    DrawKey();
    painter_.end();
  }

 private:
  double ContentWidth() const { return width_ - 2 * kMarginX; }

  void Text(double x, double baseline, const QString& text, const QFont& font) {
    painter_.setFont(font);
    painter_.drawText(QPointF(x * kUnit, baseline * kUnit), text);
  }
  void TextRight(double right, double baseline, const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font, &writer_);
    Text(right - metrics.horizontalAdvance(text) / kUnit, baseline, text, font);
  }
  void Rule(double x1, double x2, double y, double weight = 0.5) {
    painter_.setPen(QPen(Qt::black, weight * kUnit));
    painter_.drawLine(QPointF(x1 * kUnit, y * kUnit), QPointF(x2 * kUnit, y * kUnit));
  }
  double Advance(const QString& text, const QFont& font) const {
    return QFontMetricsF(font, &writer_).horizontalAdvance(text) / kUnit;
  }

  // The footer's texts, each broken between words to the page's width, at the page's foot;
  // the top of the footer.
  double Footer(const std::vector<std::string>& texts) {
    const QFont font = FontOf(8.5);
    const QFontMetricsF metrics(font, &writer_);
    std::vector<QString> lines;
    for (const std::string& text : texts) {
      if (text.empty()) continue;
      std::vector<std::string> words;
      for (size_t start = 0; start < text.size();) {
        const size_t blank = std::min(text.find(' ', start), text.size());
        words.push_back(text.substr(start, blank - start));
        start = blank + 1;
      }
      for (const QString& line :
           Wrap(words, metrics, ContentWidth() * kUnit).value_or(std::vector<QString>{Q(text)}))
        lines.push_back(line);
    }
    double baseline = height_ - kMarginBottom - 11 * (double(lines.size()) - 1);
    const double top = baseline - 11;
    for (const QString& line : lines) {
      Text(kMarginX, baseline, line, font);
      baseline += 11;
    }
    Rule(kMarginX, width_ - kMarginX, top, 0.4);
    return top;
  }

  // How the problems of a sheet are set: font size, columns and every problem's lines.
  struct Setting {
    double size = 0;
    int columns = 1;
    std::vector<std::vector<QString>> lines;
  };
  static double LineHeight(double size) { return size * 1.3; }
  static double RowGap(double size) { return size * 1.1; }
  double NumberWidth(const QFont& font) const { return Advance("40. ", font); }
  double AnswerRoom(const QFont& font, double size) const {
    return Advance(" = ", font) + size * 4.5;
  }

  std::optional<Setting> TrySetting(const Variant& variant, double size, int columns,
                                    double room) const {
    const QFont font = FontOf(size);
    const QFontMetricsF metrics(font, &writer_);
    const double columnWidth = (ContentWidth() - kColumnGap * (columns - 1)) / columns;
    const double textWidth = (columnWidth - NumberWidth(font) - AnswerRoom(font, size)) * kUnit;
    Setting setting{size, columns, {}};
    for (const Problem& problem : variant.problems) {
      auto lines = Wrap(PaperTerms(problem.text), metrics, textWidth);
      if (!lines) return std::nullopt;
      setting.lines.push_back(std::move(*lines));
    }
    const size_t perColumn = (setting.lines.size() + columns - 1) / columns;
    for (size_t start = 0; start < setting.lines.size(); start += perColumn) {
      double height = 0;
      for (size_t i = start; i < std::min(start + perColumn, setting.lines.size()); ++i)
        height += setting.lines[i].size() * LineHeight(size) + RowGap(size);
      if (height > room) return std::nullopt;
    }
    return setting;
  }

  // The largest size at which every problem stands on one line, down to a size still easy to
  // read, two columns before one; else the largest at which they fit broken over lines.
  std::optional<Setting> ChooseSetting(const Variant& variant, double room) const {
    for (bool broken : {false, true}) {
      const double smallest = broken ? kSmallestSize : kSmallestUnbrokenSize;
      for (double size = kLargestSize; size >= smallest; size -= kSizeStep)
        for (int columns : {2, 1})
          if (auto setting = TrySetting(variant, size, columns, room))
            if (broken || std::all_of(setting->lines.begin(), setting->lines.end(),
                                      [](const auto& lines) { return lines.size() == 1; }))
              return setting;
    }
    return std::nullopt;
  }

  void DrawSheet(size_t index) {
    const Variant& variant = document_.variants[index];
    const double right = width_ - kMarginX;
    double y = kMarginTop + 18;
    Text(kMarginX, y, "Устный счёт", FontOf(20, true));
    TextRight(right, y, Q(VariantTitle(document_, index)), FontOf(13, true));
    y += 30;
    const QFont label = FontOf(11);
    const bool named = index < document_.names.size();
    const QString nameLabel = "Фамилия, имя: ";
    Text(kMarginX, y, nameLabel, label);
    const double nameStart = kMarginX + Advance(nameLabel, label);
    if (named) Text(nameStart, y - 1, Q(document_.names[index]), FontOf(11, true));
    const double classX = kMarginX + ContentWidth() * 0.58;
    Rule(nameStart, classX - 12, y + 2);
    const QString classLabel = "Класс: ";
    Text(classX, y, classLabel, label);
    const double dateX = kMarginX + ContentWidth() * 0.76;
    Rule(classX + Advance(classLabel, label), dateX - 12, y + 2);
    const QString dateLabel = "Дата: ";
    Text(dateX, y, dateLabel, label);
    Rule(dateX + Advance(dateLabel, label), right, y + 2);
    const double top = y + 22;

    const double footerTop =
        Footer({SettingsNote(document_.source), SettingsInWords(document_.settings),
                "Код листов: " + std::to_string(document_.seed) +
                    " (тот же код даёт те же листы). Вариант " + std::to_string(index + 1) +
                    " из " + std::to_string(document_.variants.size()) + "."});
    const auto setting = ChooseSetting(variant, footerTop - 8 - top);
    // The bounds of the command line keep every sheet within one page; should one ever not
    // fit, its problems are set at the smallest size in one column all the same.
    DrawProblems(variant, setting ? *setting : Unbounded(variant), top);
  }

  Setting Unbounded(const Variant& variant) const {
    if (auto setting = TrySetting(variant, kSmallestSize, 1, 1e9)) return *setting;
    Setting setting{kSmallestSize, 1, {}};
    for (const Problem& problem : variant.problems)
      setting.lines.push_back({Q(PaperProblem(problem.text))});
    return setting;
  }

  void DrawProblems(const Variant& variant, const Setting& set, double top) {
    const QFont font = FontOf(set.size);
    const double columnWidth = (ContentWidth() - kColumnGap * (set.columns - 1)) / set.columns;
    const double numberWidth = NumberWidth(font);
    const size_t count = variant.problems.size();
    const size_t perColumn = (count + set.columns - 1) / set.columns;
    for (size_t i = 0; i < count; ++i) {
      const size_t column = i / perColumn;
      const double x = kMarginX + column * (columnWidth + kColumnGap);
      double baseline = top + set.size;
      for (size_t r = i - i % perColumn; r < i; ++r)
        baseline += set.lines[r].size() * LineHeight(set.size) + RowGap(set.size);
      TextRight(x + numberWidth - Advance(" ", font), baseline, QString::number(i + 1) + ".", font);
      const std::vector<QString>& lines = set.lines[i];
      for (size_t l = 0; l < lines.size(); ++l) {
        Text(x + numberWidth, baseline, lines[l], font);
        if (l + 1 < lines.size()) baseline += LineHeight(set.size);
      }
      const double equals = x + numberWidth + Advance(lines.back(), font);
      Text(equals, baseline, " =", font);
      Rule(equals + Advance(" = ", font), x + columnWidth, baseline + 2, 0.5);
    }
  }

  void DrawKey() {
    const QFont font = FontOf(kKeySize);
    const QFontMetricsF metrics(font, &writer_);
    const double lineHeight = LineHeight(kKeySize);
    const double numberWidth = NumberWidth(font);
    const double textWidth = (ContentWidth() - numberWidth) * kUnit;
    int page = 0;
    double y = 0, bottom = 0;
    const auto newPage = [&] {
      writer_.newPage();
      ++page;
      bottom = Footer({"Ответы. Код листов: " + std::to_string(document_.seed) + ". Страница " +
                       std::to_string(page) + "."}) -
               6;
      y = kMarginTop + 16;
      Text(kMarginX, y, "Ответы", FontOf(16, true));
      y += 14;
    };
    newPage();
    for (size_t v = 0; v < document_.variants.size(); ++v) {
      const Variant& variant = document_.variants[v];
      if (y + 2 * lineHeight + 16 > bottom) newPage();
      y += 16;
      Text(kMarginX, y, Q(VariantTitle(document_, v)), FontOf(11, true));
      y += 4;
      for (size_t i = 0; i < variant.problems.size(); ++i) {
        std::vector<std::string> pieces = PaperTerms(variant.problems[i].text);
        pieces.push_back("= " + PaperNumber(variant.problems[i].value));
        const auto lines =
            Wrap(pieces, metrics, textWidth)
                .value_or(std::vector<QString>{Q(PaperProblem(variant.problems[i].text) + " = " +
                                                 PaperNumber(variant.problems[i].value))});
        if (y + lines.size() * lineHeight > bottom) newPage();
        y += lineHeight;
        TextRight(kMarginX + numberWidth - Advance(" ", font), y, QString::number(i + 1) + ".",
                  font);
        for (size_t l = 0; l < lines.size(); ++l) {
          if (l > 0) y += lineHeight;
          Text(kMarginX + numberWidth, y, lines[l], font);
        }
      }
    }
  }

  const SheetDocument& document_;
  QPdfWriter& writer_;
  QPainter painter_;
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
