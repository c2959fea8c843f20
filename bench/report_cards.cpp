// Cards for the class report's benchmark: CARDS pupils' cards of ROWS result rows each, made
// with the card's own format (heading, rows, closing lines), their rows varied as a class's are:
// dates a day apart, scores and times that wander, settings that change now and then, and
// comments in Cyrillic, some with markup.
//
// tq-bench-report-cards FOLDER CARDS ROWS [FIRST]: prints the total bytes written. The cards
// are those of pupils FIRST to FIRST + CARDS - 1 (FIRST 0 when not given), so that several
// classes have pupils of their own.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "card/card_format.h"
#include "card/card_rows.h"
#include "runtime/calendar.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: tq-bench-report-cards FOLDER CARDS ROWS [FIRST]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int cards = std::atoi(argv[2]);
  const int rows = std::atoi(argv[3]);
  const int first = argc == 5 ? std::atoi(argv[4]) : 0;
  const std::string comments[] = {"Usual day", tq::Cp1251("Хорошо"), tq::Cp1251("Устал, но решил"),
                                  tq::CellText(tq::Cp1251("<b>Молодец</b> & ещё")), "&nbsp"};
  std::mt19937 random(12345);
  unsigned long long total = 0;
  for (int c = first; c < first + cards; ++c) {
    // Names of letters only: Pupilaaa, Pupilaab, ...
    const std::string name = std::string("Pupil") + static_cast<char>('a' + c / 676 % 26) +
                             static_cast<char>('a' + c / 26 % 26) + static_cast<char>('a' + c % 26);
    std::string bytes;
    for (const auto& line : tq::CardHeading(name)) bytes += line + "\r\n";
    int digits = 1 + static_cast<int>(random() % 3), pairs = 2, problems = 10;
    for (int r = 0; r < rows; ++r) {
      if (random() % 50 == 0) {
        digits = 1 + static_cast<int>(random() % 3);
        pairs = 1 + static_cast<int>(random() % 5);
        problems = 5 + static_cast<int>(random() % 30);
      }
      int y = 0, m = 0, d = 0;
      tq::CivilFromDays(tq::DaysFromCivil(2020, 1, 1) + r / 3, y, m, d);
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02d-%04d", d, m, y);
      // Scores that rise over the card, as a pupil's do with practice, and wander about it.
      const double skill =
          0.35 + 0.5 * r / std::max(rows, 1) + (static_cast<int>(random() % 41) - 20) / 100.0;
      const int right = std::clamp(static_cast<int>(skill * problems + 0.5), 0, problems);
      const double percent = tq::FloorOf(100.0 * right / problems);
      const double seconds =
          r % 97 == 0
              ? -86400.0 + 40
              : tq::FloorOf(problems * (12.0 - 6.0 * r / std::max(rows, 1))) + random() % 60;
      const std::string count = std::to_string(problems);
      bytes += tq::ResultRow({date, count, std::to_string(pairs), std::to_string(digits),
                              std::to_string(random() % 2), random() % 3 == 0 ? " 2" : "-", count,
                              tq::SignedNumberText(static_cast<int16_t>(right)),
                              tq::SignedNumberText(percent), tq::SignedNumberText(seconds),
                              comments[random() % std::size(comments)]}) +
               "\r\n";
    }
    for (const auto& line : tq::CardClosingLines()) bytes += line + "\r\n";
    std::ofstream out(folder + "/" + name + ".xls", std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out.flush()) {
      std::fprintf(stderr, "cannot write the cards into %s\n", folder.c_str());
      return 1;
    }
    total += bytes.size();
  }
  std::printf("%llu\n", total);
  return 0;
}
