// Google Benchmark figures of the core's small, frequent work, so that a regression shows:
// reading the settings at load, saving them (a durable write: new file, sync, rename, folder
// sync), and building one problem of 10 terms of 4-digit operands with minus and division.
// Building and judging a problem with its exact value is measured against the same work in the
// 32-bit float arithmetic the drill had before, kept here as the reference.
// Runs in the current folder, which should be on the disk the settings would live on.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench_services.h"
#include "card/pupil_card.h"
#include "drill/drill_run.h"
#include "drill/problem_generator.h"
#include "drill/spoken_words.h"
#include "form/practice_settings.h"
#include "runtime/codes.h"
#include "runtime/numbers.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

namespace {

using tq::ControlId;

// A form with the settings of a long problem: 4 digits, 10 terms, minus and division, 2 places.
void SetLongProblem(tq::Form& form) {
  form.PupilTypes(ControlId::Text5, "4");
  form.PupilTypes(ControlId::Text6, "10");
  form.PupilTypes(ControlId::Text7, "10");
  form.PupilTypes(ControlId::Text1, "2");
  form.PupilSetsValue(ControlId::Check2, 1);
  form.PupilSetsValue(ControlId::Check3, 1);
}

using Rig = tq::bench::CoreRig;

void BM_SaveSettings(benchmark::State& state) {
  Rig rig;
  SetLongProblem(rig.form);
  for (auto _ : state) tq::Command1_Click(rig.context);
  std::remove(tq::kSettingsFileName);
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

void BM_ReadSettings(benchmark::State& state) {
  Rig rig;
  SetLongProblem(rig.form);
  tq::Command1_Click(rig.context);
  for (auto _ : state) tq::Form_Load(rig.context);
  if (rig.form.Text(ControlId::Text6) != "10") state.SkipWithError("the settings did not load");
  std::remove(tq::kSettingsFileName);
}
BENCHMARK(BM_ReadSettings)->Unit(benchmark::kMicrosecond);

void BM_BuildProblem(benchmark::State& state) {
  Rig rig;
  SetLongProblem(rig.form);
  const tq::DrillSetUp drill = tq::SetUpDrill(rig.form, rig.services.TimeSource());
  for (auto _ : state) {
    tq::BuildProblem(rig.form, rig.services.Random(), drill);
    benchmark::DoNotOptimize(rig.form.CorrectAnswer);
  }
  if (rig.form.ExpressionText.empty()) state.SkipWithError("no problem was built");
}
BENCHMARK(BM_BuildProblem)->Unit(benchmark::kMicrosecond);

// The reference: the same problem built with the same draws and judged in the float arithmetic
// of before (the double cut, float products and sums, an answer compared as a float).
struct FloatProblem {
  std::string text;
  float value = 0;
};

double FloatCut(double a, double b, double places) {
  const double scale = std::pow(10.0, places);
  if (scale == 0) return 0;
  const double scaled = a / b * scale;
  if (!std::isfinite(scale) || !std::isfinite(scaled)) return a / b;
  return tq::FloorOf(scaled) / scale;
}

FloatProblem BuildFloatProblem(tq::Context& context, const tq::DrillSetUp& drill) {
  tq::Services& services = context.services;
  const tq::PracticeSettings settings(context.form);
  const auto choice = [&] { return tq::SignOf(static_cast<double>(services.NextRandom()) - 0.5); };
  const auto operand = [](double x) { return tq::SignedNumberText(x).substr(1); };
  FloatProblem problem;
  const double pairs = settings.Pairs();
  for (double j = 1; j <= pairs; ++j) {
    int16_t s = 1, o = 1;
    double a = 0, b = 0;
    for (double k = 1; k <= drill.spinCount; ++k) {
      s = settings.MinusAllowed() ? choice() : 1;
      o = settings.DivisionAllowed() ? choice() : 1;
      const double span = drill.upperBound - drill.lowerBound;
      a = drill.lowerBound + tq::FloorOf(span * static_cast<double>(services.NextRandom()));
      const double r = services.NextRandom();
      b = o == 1 ? drill.lowerBound + tq::FloorOf(span * r) : tq::FloorOf(drill.upperBound * r) + 1;
    }
    const std::string signText = s < 0 ? tq::kMinusText : j > 1 ? tq::kPlusText : "";
    const float term =
        o >= 0 ? tq::RoundToFloat(a * b) : tq::RoundToFloat(FloatCut(a, b, settings.Places()));
    problem.value = s >= 0 ? problem.value + term : problem.value - term;
    problem.text +=
        signText + operand(a) + (o >= 0 ? tq::kTimesText : tq::kDivideText) + operand(b);
  }
  problem.text += tq::kEqualsText;
  return problem;
}

// What a drill does with one problem besides the dialogs: build it, judge the typed answer and
// write the verdict and its words. The answer is a wrong one, so the verdict names the value.
const std::string kTypedAnswer = "-1748,15";

void BM_BuildAndJudge(benchmark::State& state) {
  Rig rig;
  SetLongProblem(rig.form);
  const tq::DrillSetUp drill = tq::SetUpDrill(rig.form, rig.services.TimeSource());
  for (auto _ : state) {
    tq::BuildProblem(rig.form, rig.services.Random(), drill);
    const bool right = tq::AnswerIsRight(kTypedAnswer, rig.form.CorrectAnswer);
    std::string verdict = tq::WrongAnswerText(rig.form.CorrectAnswer, kTypedAnswer);
    std::string words = tq::VerdictInWords(right, rig.form.CorrectAnswer);
    benchmark::DoNotOptimize(verdict);
    benchmark::DoNotOptimize(words);
  }
  if (rig.form.ExpressionText.empty()) state.SkipWithError("no problem was built");
}
BENCHMARK(BM_BuildAndJudge)->Unit(benchmark::kMicrosecond);

void BM_BuildAndJudgeFloatReference(benchmark::State& state) {
  {
    // From the same first state of the random sequence both make the same problem.
    Rig exact, reference;
    SetLongProblem(exact.form);
    SetLongProblem(reference.form);
    tq::BuildProblem(exact.form, exact.services.Random(),
                     tq::SetUpDrill(exact.form, exact.services.TimeSource()));
    if (BuildFloatProblem(reference.context,
                          tq::SetUpDrill(reference.form, reference.services.TimeSource()))
            .text != exact.form.ExpressionText)
      state.SkipWithError("the reference draws another problem");
  }
  Rig rig;
  SetLongProblem(rig.form);
  const tq::DrillSetUp drill = tq::SetUpDrill(rig.form, rig.services.TimeSource());
  FloatProblem problem;
  for (auto _ : state) {
    problem = BuildFloatProblem(rig.context, drill);
    std::string answer = kTypedAnswer;
    std::replace(answer.begin(), answer.end(), ',', '.');
    const float typed = tq::RoundToFloat(tq::ParseNumber(answer));
    const bool right = std::isfinite(typed) && typed == problem.value;
    std::string verdict =
        tq::SignedNumberText(problem.value) + tq::Cp1251(", а не ") + kTypedAnswer;
    std::string words = right ? tq::Cp1251("Верно")
                              : tq::Cp1251("Неверно, правильный ответ ") +
                                    tq::NumberInWords(tq::SignedNumberText(problem.value));
    benchmark::DoNotOptimize(verdict);
    benchmark::DoNotOptimize(words);
  }
  if (problem.text.empty()) state.SkipWithError("no problem was built");
}
BENCHMARK(BM_BuildAndJudgeFloatReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
