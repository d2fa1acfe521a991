// Typed rows through the shared table dispatcher (DispatchHLLRow: the row's
// value is built in place in the result record) beside the same rows
// through a dispatcher that assigns the value to the record, the plain
// form the in-place one must beat to be worth its lines.  The rows are
// the cheapest there are, so the dispatch is as large a share of a call as
// it gets: "SealEngine" EvaluateCurve (five floats in, a float out),
// GetSceneCount and ExistsScene without an application, and
// "KiwiSoundEngine" MulDiv1000.  Each iteration runs both passes (which
// goes first alternates); the reported time is the shared dispatcher's and
// "vs_assigned" the ratio of the two (below 1: in place pays).
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <vector>

#include "bench/benchturns.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "sound/kiwilibrary.h"
#include "tests/support/hllharness.h"
#include "vm/hll/hlltable.h"

namespace {

constexpr int kHLLRowBenchRounds = 2000;

struct SHLLRowBenchCall {
  const qeb43vm::SHLLTable* table;
  int index;
  std::vector<qeb43vm::CHLLArg> args;
};

int HLLRowBenchIndex(const qeb43vm::SHLLTable& table, const char* name) {
  for (size_t i = 0; i < table.rows.size(); ++i)
    if (std::strcmp(table.rows[i].name, name) == 0)
      return int(i);
  return -1;
}

// The assigning form: the row's value is made, then moved into the record.
qeb43vm::CHLLValue* DispatchAssigned(std::span<const qeb43vm::SHLLRow> rows, qeb43vm::CHLLValue* result, int index,
                                     qeb43vm::HLLArgs args) {
  if (index < 0 || size_t(index) >= rows.size() || !rows[size_t(index)].handler)
    return qeb43vm::SetResult(result, qeb43vm::CHLLValue::ConstructNone());
  return qeb43vm::SetResult(result, rows[size_t(index)].handler(args));
}

double RunShared(std::vector<SHLLRowBenchCall>& calls, float& sink) {
  const double start = benchturns::ThreadSeconds();
  for (int round = 0; round < kHLLRowBenchRounds; ++round) {
    for (SHLLRowBenchCall& call : calls) {
      qeb43vm::CHLLValue result;
      call.table->dispatcher(&result, call.index, &call.args);
      sink += float(result.GetValue());
    }
  }
  return benchturns::ThreadSeconds() - start;
}

double RunAssigned(std::vector<SHLLRowBenchCall>& calls, float& sink) {
  const double start = benchturns::ThreadSeconds();
  for (int round = 0; round < kHLLRowBenchRounds; ++round) {
    for (SHLLRowBenchCall& call : calls) {
      qeb43vm::CHLLValue result;
      DispatchAssigned(call.table->rows, &result, call.index, &call.args);
      sink += float(result.GetValue());
    }
  }
  return benchturns::ThreadSeconds() - start;
}

void BM_HLLRowDispatch(benchmark::State& state) {
  hllharness::CHLLHarness h;
  const qeb43vm::SHLLTable& seal = sealengine::SealEngineLibrary();
  const qeb43vm::SHLLTable& kiwi = kiwi::KiwiSoundEngineLibrary();
  std::vector<SHLLRowBenchCall> calls;
  calls.push_back({&seal, HLLRowBenchIndex(seal, "EvaluateCurve"),
                   h.Args().Float(0.25f).Float(0.1f).Float(0.25f).Float(1.0f).Float(0.5f).Build()});
  calls.push_back({&seal, HLLRowBenchIndex(seal, "GetSceneCount"), h.Args().Build()});
  calls.push_back({&seal, HLLRowBenchIndex(seal, "ExistsScene"), h.Args().Int(0).Build()});
  calls.push_back({&kiwi, HLLRowBenchIndex(kiwi, "MulDiv1000"), h.Args().Int(12345).Int(678).Build()});
  for (const SHLLRowBenchCall& call : calls) {
    if (call.index < 0) {
      state.SkipWithError("a row is missing");
      return;
    }
  }

  float sharedSink = 0.0f, assignedSink = 0.0f;
  double sharedTotal = 0.0, assignedTotal = 0.0;
  int round = 0;
  for (auto _ : state) {
    double sharedTime = 0.0, assignedTime = 0.0;
    if (round % 2 == 0) {
      sharedTime = RunShared(calls, sharedSink);
      assignedTime = RunAssigned(calls, assignedSink);
    } else {
      assignedTime = RunAssigned(calls, assignedSink);
      sharedTime = RunShared(calls, sharedSink);
    }
    ++round;
    state.SetIterationTime(sharedTime);
    sharedTotal += sharedTime;
    assignedTotal += assignedTime;
  }
  benchmark::DoNotOptimize(sharedSink);
  if (sharedSink != assignedSink)
    state.SkipWithError("the passes disagree");
  state.counters["calls"] = double(calls.size() * kHLLRowBenchRounds);
  state.counters["assigned_us"] = assignedTotal * 1e6 / double(state.iterations());
  state.counters["vs_assigned"] = assignedTotal > 0.0 ? sharedTotal / assignedTotal : 0.0;
}
BENCHMARK(BM_HLLRowDispatch)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

}  // namespace
