// Getters and setters of 10,000 existing parts through the "PartsEngine"
// dispatcher (position, alpha, scale and show flag: set, then read back),
// beside the same number of "Math" AbsInt calls through its dispatcher,
// with argument records built beforehand for both.  Each iteration runs
// both passes (which goes first alternates); the reported time is the parts
// library's and "per_call_vs_absint" the ratio of the two per call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "parts/scriptlib/partscomponent.h"
#include "parts/scriptlib/partslibrary.h"
#include "scriptlibs/system/mathlib.h"
#include "tests/support/hllharness.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kParts = 10000;
constexpr int32_t kFirstParts = 100;

struct SCall {
  int index;
  std::vector<qeb43vm::CHLLArg> args;
};

int IndexOf(const qeb43vm::SHLLTable& table, const char* name) {
  for (size_t i = 0; i < table.rows.size(); ++i)
    if (std::strcmp(table.rows[i].name, name) == 0)
      return int(i);
  return -1;
}

double RunCalls(qeb43vm::HLLDispatcher dispatcher, std::vector<SCall>& calls) {
  const auto start = Clock::now();
  for (SCall& call : calls) {
    qeb43vm::CHLLValue result;
    benchmark::DoNotOptimize(dispatcher(&result, call.index, &call.args));
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_PartsLibraryGettersAndSetters(benchmark::State& state) {
  if (!partsengine::CreateComponent()) {
    state.SkipWithError("no engine");
    return;
  }
  hllharness::CHLLHarness h;
  const qeb43vm::SHLLTable& parts = partsengine::PartsEngineLibrary();
  const qeb43vm::SHLLTable& math = math::MathLibrary();
  const int absInt = IndexOf(math, "AbsInt");
  std::vector<SCall> partsCalls;
  std::vector<SCall> mathCalls;
  for (int32_t i = 0; i < kParts; ++i) {
    const int32_t number = kFirstParts + i;
    const float f = float(i % 640);
    partsCalls.push_back({IndexOf(parts, "SetPartsPos"), h.Args().Int(number).Float(f).Float(f * 0.5f).Build()});
    partsCalls.push_back({IndexOf(parts, "GetPartsPosX"), h.Args().Int(number).Build()});
    partsCalls.push_back({IndexOf(parts, "SetPartsAlpha"), h.Args().Int(number).Int(i % 256).Build()});
    partsCalls.push_back({IndexOf(parts, "GetPartsAlpha"), h.Args().Int(number).Build()});
    partsCalls.push_back({IndexOf(parts, "SetPartsScaleX"), h.Args().Int(number).Float(1.5f).Build()});
    partsCalls.push_back({IndexOf(parts, "GetPartsScaleX"), h.Args().Int(number).Build()});
    partsCalls.push_back({IndexOf(parts, "SetPartsShow"), h.Args().Int(number).Bool(true).Build()});
    partsCalls.push_back({IndexOf(parts, "IsPartsShow"), h.Args().Int(number).Build()});
  }
  for (size_t i = 0; i < partsCalls.size(); ++i)
    mathCalls.push_back({absInt, h.Args().Int(int32_t(i) - 40000).Build()});
  RunCalls(partsengine::PartsEngineDispatcher, partsCalls);  // every parts exists from here on

  double partsTotal = 0.0, mathTotal = 0.0;
  bool partsFirst = true;
  for (auto _ : state) {
    double partsTime = 0.0, mathTime = 0.0;
    if (partsFirst) {
      partsTime = RunCalls(partsengine::PartsEngineDispatcher, partsCalls);
      mathTime = RunCalls(math::MathDispatcher, mathCalls);
    } else {
      mathTime = RunCalls(math::MathDispatcher, mathCalls);
      partsTime = RunCalls(partsengine::PartsEngineDispatcher, partsCalls);
    }
    partsFirst = !partsFirst;
    state.SetIterationTime(partsTime);
    partsTotal += partsTime;
    mathTotal += mathTime;
  }
  state.counters["calls"] = double(partsCalls.size());
  state.counters["absint_ms"] = mathTotal * 1000.0 / double(state.iterations());
  state.counters["per_call_vs_absint"] = mathTotal > 0.0 ? partsTotal / mathTotal : 0.0;
  partsengine::DestroyComponent();
}
BENCHMARK(BM_PartsLibraryGettersAndSetters)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

}  // namespace
