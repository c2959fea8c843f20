// The card as it grows: a drill's card work through the core (BeginCardDrill, which rewrites
// the card without its closing lines, then FinishCardDrill, which appends the row and closes
// it) on cards of 10, 1,000 and 100,000 rows, timed side by side with a durable rewrite of the
// same bytes (a new file written, synced and renamed into place), repetitions interleaved.
// The same drill with its ten answers kept in the record of answers beside the card is timed
// with them, on a record of a few drills and on a full one (20,000 answers: the first drill of
// a session, which reads it, and the next, which need not), so that what the record adds to a
// drill shows against the card alone.
// Runs in the current folder, which should be on the disk the cards would live on.
//
// tq-bench-card [REPETITIONS]: one JSON object per line and size, with each repetition's times
// in microseconds (the benchmark driver takes the medians and ratios).

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_services.h"
#include "card/answer_record.h"
#include "card/pupil_card.h"

namespace {

constexpr const char* kCard = "Bench.xls";
constexpr const char* kCopy = "Bench_.xls";
constexpr const char* kReferenceFile = "reference.xls";
constexpr const char* kReferenceNew = "reference_.xls";
constexpr const char* kRecord = "Bench.answers.csv";
constexpr int kAnswers = 10;  // the drill's problems

std::string ReadAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const char* name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) {
    std::fprintf(stderr, "cannot write %s\n", name);
    std::exit(1);
  }
}

// A card with `rows` result rows: the card the core makes, with rows put before "</table>".
void MakeCard(tq::PupilCard& card, size_t rows) {
  card.CreateCard();
  const std::string fresh = ReadAll(kCard);
  const size_t end = fresh.find("</table>\r\n");
  if (end == std::string::npos) {
    std::fprintf(stderr, "the card made by CreateCard has no \"</table>\" line\n");
    std::exit(1);
  }
  const std::string row =
      "<tr><td>01-09-2025</td><td>10</td><td>4</td><td>2</td><td>1</td><td> 2</td><td>10</td>"
      "<td> 7</td><td> 70</td><td> 95</td><td>Usual day</td></tr>\r\n";
  std::string bytes = fresh.substr(0, end);
  bytes.reserve(fresh.size() + rows * row.size());
  for (size_t i = 0; i < rows; ++i) bytes += row;
  bytes += fresh.substr(end);
  WriteAll(kCard, bytes);
}

void SyncToDisk(const char* name) {
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0) {
    std::perror(name);
    std::exit(1);
  }
}

// The floor: the same bytes, already in memory, written to a new file, synced and renamed over.
void DurableRewrite(const std::string& bytes) {
  const int fd = ::open(kReferenceNew, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (fd < 0 || done != bytes.size() || ::fsync(fd) != 0 || ::close(fd) != 0 ||
      ::rename(kReferenceNew, kReferenceFile) != 0) {
    std::perror("reference rewrite");
    std::exit(1);
  }
}

// One drill through the card hooks, with its answers kept for the record when `answers`.
void CardDrill(tq::PupilCard& card, const tq::DrillRecord& record, bool answers) {
  card.BeginCardDrill();
  if (answers) {
    for (int i = 1; i <= kAnswers; ++i)
      card.KeepAnswer(tq::AnsweredProblem{record.asked, i, "- 73/21+ 48*95- 6/7=", "4555.6",
                                          i <= 7 ? "4555.6" : "4555,7", i <= 7, 9.5f});
  }
  card.FinishCardDrill(record);
}

// A record of kRecordKept answers, as the record writes them.
std::string FullRecord(const tq::DrillRecord& record) {
  std::string bytes = tq::RecordHeaderLine() + "\r\n";
  tq::RecordEntry e;
  e.when = e.drill = "01-09-2025 10:00:00";
  e.cardRow = 1;
  e.asked = record.asked;
  e.problem = "- 73/21+ 48*95- 6/7=";
  e.rightValue = "4555.6";
  e.answer = "4555,7";
  for (size_t i = 0; i < tq::kRecordKept; ++i) {
    e.number = static_cast<int>(i % kAnswers) + 1;
    bytes += tq::RecordLine(e) + "\r\n";
  }
  return bytes;
}

double MicrosecondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

std::string JsonList(const std::vector<double>& values) {
  std::string list = "[";
  char number[32];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%.3f", i ? ", " : "", values[i]);
    list += number;
  }
  return list + "]";
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
  tq::bench::CoreRig rig;
  rig.form.PupilName = "Bench";
  rig.form.SignedIn = -1;
  tq::PupilCard card(rig.form, rig.services);
  const tq::DrillRecord record{tq::PracticeSettings(rig.form).AsTyped(), {7, 70, 95.6f}};

  const std::string fullRecord = FullRecord(record);
  for (size_t rows : {size_t{10}, size_t{1000}, size_t{100000}}) {
    MakeCard(card, rows);
    ::unlink(kRecord);
    std::vector<double> cardTimes, referenceTimes, recordTimes, fullTimes, nextTimes;
    size_t bytes = 0;
    for (int i = 0; i < repetitions; ++i) {
      const auto start = std::chrono::steady_clock::now();
      CardDrill(card, record, false);
      const double cardTime = MicrosecondsOf(std::chrono::steady_clock::now() - start);

      const std::string written = ReadAll(kCard);
      if (written.find("</html>") == std::string::npos || tq::Exists(rig.fs, kCopy)) {
        std::fprintf(stderr, "the card drill did not leave a whole card\n");
        return 1;
      }
      bytes = written.size();
      const auto referenceStart = std::chrono::steady_clock::now();
      DurableRewrite(written);
      const double referenceTime =
          MicrosecondsOf(std::chrono::steady_clock::now() - referenceStart);

      // With the record of answers: one of a few drills, and a full one put back each time.
      const std::string kept = ReadAll(kRecord);
      const auto recordStart = std::chrono::steady_clock::now();
      CardDrill(card, record, true);
      const double recordTime = MicrosecondsOf(std::chrono::steady_clock::now() - recordStart);
      if (ReadAll(kRecord).size() <= kept.size()) {
        std::fprintf(stderr, "the drill kept no answers in the record\n");
        return 1;
      }
      // A full record: the session's first drill reads it; the next one does not need to.
      const std::string small = ReadAll(kRecord);
      WriteAll(kRecord, fullRecord);
      SyncToDisk(kRecord);  // on disk already, as a record written by earlier drills is
      tq::PupilCard session(rig.form, rig.services);
      const auto fullStart = std::chrono::steady_clock::now();
      CardDrill(session, record, true);
      const double fullTime = MicrosecondsOf(std::chrono::steady_clock::now() - fullStart);
      const auto nextStart = std::chrono::steady_clock::now();
      CardDrill(session, record, true);
      const double nextTime = MicrosecondsOf(std::chrono::steady_clock::now() - nextStart);
      WriteAll(kRecord, small);
      SyncToDisk(kRecord);

      cardTimes.push_back(cardTime);
      referenceTimes.push_back(referenceTime);
      recordTimes.push_back(recordTime);
      fullTimes.push_back(fullTime);
      nextTimes.push_back(nextTime);
    }
    std::printf(
        "{\"rows\": %zu, \"bytes\": %zu, \"card_us\": %s, \"rewrite_us\": %s, "
        "\"record_us\": %s, \"full_record_us\": %s, \"full_record_next_us\": %s}\n",
        rows, bytes, JsonList(cardTimes).c_str(), JsonList(referenceTimes).c_str(),
        JsonList(recordTimes).c_str(), JsonList(fullTimes).c_str(), JsonList(nextTimes).c_str());
    std::fflush(stdout);
  }
  ::unlink(kCard);
  ::unlink(kReferenceFile);
  ::unlink(kRecord);
  return 0;
}
