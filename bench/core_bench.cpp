// Google Benchmark figures of the core's small, frequent work, so that a regression shows:
// reading the settings at load, saving them (a durable write: new file, sync, rename, folder
// sync), and building one problem of 10 terms of 4-digit operands with minus and division.
// Runs in the current folder, which should be on the disk the settings would live on.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_services.h"
#include "card/pupil_card.h"
#include "drill/problem_generator.h"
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
  const tq::DrillSetUp drill = tq::SetUpDrill(rig.context);
  for (auto _ : state) {
    tq::BuildProblem(rig.context, drill);
    benchmark::DoNotOptimize(rig.form.CorrectAnswer);
  }
  if (rig.form.ExpressionText.empty()) state.SkipWithError("no problem was built");
}
BENCHMARK(BM_BuildProblem)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
