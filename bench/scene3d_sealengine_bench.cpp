// 1,000 instances of a scene moved, turned, coloured and read back through
// the "SealEngine" dispatcher (SetPos, SetRotateY, SetMulColor, GetPos) with
// argument records built beforehand, beside the same four operations on
// the instances directly.  Each iteration runs both passes (which goes
// first alternates) with new values each time, so every store does its
// work; the reported time is the library's and "vs_direct" the ratio of the
// two.  Both passes are timed in the thread's CPU time, which a loaded
// machine's preemptions do not reach.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstring>
#include <vector>

#include "bench/benchturns.h"
#include "scene3d/scene/scene.h"
#include "scene3d/scene/sealenginelibrary.h"
#include "scene3d/scene/sealenginelibraryscenes.h"
#include "tests/support/hllharness.h"

namespace {

// Each pass touches this many instances; twice as many are created, so the library pass and the
// direct pass each get their own instances.
constexpr int32_t kSealBenchInstances = 1000;
// The value sets alternate by round, so every iteration writes values that differ from the ones
// the previous iteration left behind.
constexpr int kSealBenchValueSets = 2;

// One scene in slot 0.
class CSealBenchScenes final : public sealengine::ISealEngineScenes {
public:
  int32_t GetSceneSlotCount() override { return 1; }
  // The slot number is ignored, so any slot passed by a call resolves to the single scene.
  sealengine::CScene* FindScene(int32_t) override { return &scene; }
  sealengine::CInstanceList* GetInstanceList(sealengine::CScene& found) override { return &found.GetInstances(); }
  sealengine::CResourceManager* GetResourceManager() override { return nullptr; }
  sealengine::CDetectMapManager* GetDetectMaps(sealengine::CScene& found) override { return &found.GetDetectMaps(); }

  sealengine::CScene scene{nullptr, nullptr, nullptr, nullptr, nullptr};
};

// A dispatcher row index paired with its argument list, built before timing so that only the
// dispatch is measured.
struct SSealBenchCall {
  int index;
  std::vector<qeb43vm::CHLLArg> args;
};

// Linear search of the library table by exact name; returns the row index, or -1 when no row
// matches.
int SealBenchIndex(const char* name) {
  const qeb43vm::SHLLTable& table = sealengine::SealEngineLibrary();
  for (size_t i = 0; i < table.rows.size(); ++i)
    if (std::strcmp(table.rows[i].name, name) == 0)
      return int(i);
  return -1;
}

// Times the whole list in thread CPU seconds; DoNotOptimize on each dispatcher return keeps the
// calls from being dropped.
double RunSealBenchCalls(std::vector<SSealBenchCall>& calls) {
  const double start = benchturns::ThreadSeconds();
  for (SSealBenchCall& call : calls) {
    qeb43vm::CHLLValue result;
    benchmark::DoNotOptimize(sealengine::SealEngineDispatcher(&result, call.index, &call.args));
  }
  return benchturns::ThreadSeconds() - start;
}

// Mirrors the four library calls on the direct instances with the same arithmetic; e.g. i = 700
// and set = 1 give f = 60 + 1 = 61, so the position becomes (61, 30.5, -61).
double RunSealBenchDirect(const std::vector<sealengine::CInstance*>& instances, int set, float& sink) {
  const double start = benchturns::ThreadSeconds();
  for (size_t i = 0; i < instances.size(); ++i) {
    sealengine::CInstance& instance = *instances[i];
    const float f = float(i % 640) + float(set);
    instance.SetPosition(f, f * 0.5f, -f);
    const float degrees = float(set * 45 + int(i % 7));
    // The matrix is rebuilt only when the angle changes; e.g. set 1 and i = 10 give 45 + 3 = 48.
    if (!(instance.rotation.angle0 == degrees)) {
      instance.rotation.angle0 = degrees;
      instance.rotation.UpdateMatrix();
    }
    instance.multiplyColor = {0.5f + 0.1f * float(set), 0.25f, 1.0f, 1.0f};
    const math3d::S3D position = instance.GetPosition();
    // Summing each read position into the sink keeps GetPosition from being optimised away.
    sink += position.x + position.y + position.z;
  }
  benchmark::DoNotOptimize(sink);
  return benchturns::ThreadSeconds() - start;
}

void BM_SealEngineInstancePlacement(benchmark::State& state) {
  CSealBenchScenes scenes;
  // Lives until the function returns, so whatever it sets up with the scenes spans every timed
  // pass.
  sealengine::CSealEngineScenesScope installed(&scenes);
  hllharness::CHLLHarness h;
  std::vector<sealengine::CInstance*> libraryInstances;
  std::vector<sealengine::CInstance*> directInstances;
  // The first kSealBenchInstances created go to the library list, the rest to the direct list.
  for (int32_t i = 0; i < 2 * kSealBenchInstances; ++i) {
    const int32_t number = scenes.scene.GetInstances().CreateInstance(&scenes.scene.GetDetectMaps());
    (i < kSealBenchInstances ? libraryInstances : directInstances)
        .push_back(scenes.scene.GetInstance(number));
  }
  const int setPos = SealBenchIndex("SetPos");
  const int setRotateY = SealBenchIndex("SetRotateY");
  const int setMulColor = SealBenchIndex("SetMulColor");
  const int getPos = SealBenchIndex("GetPos");
  // All GetPos records write through references into these three floats, so each call overwrites
  // the previous result.
  const hllharness::SSlot x = h.NewFloatVariable(0.0f);
  const hllharness::SSlot y = h.NewFloatVariable(0.0f);
  const hllharness::SSlot z = h.NewFloatVariable(0.0f);
  // Two sets of values, used in turn.
  std::vector<SSealBenchCall> calls[kSealBenchValueSets];
  // Four records per instance per set, giving 4000 per set, carrying the same values the direct
  // pass computes.
  for (int set = 0; set < kSealBenchValueSets; ++set) {
    for (int32_t i = 0; i < kSealBenchInstances; ++i) {
      const float f = float(i % 640) + float(set);
      calls[set].push_back({setPos, h.Args().Int(0).Int(i).Float(f).Float(f * 0.5f).Float(-f).Build()});
      calls[set].push_back(
          {setRotateY, h.Args().Int(0).Int(i).Float(float(set * 45 + int(i % 7))).Build()});
      calls[set].push_back(
          {setMulColor, h.Args().Int(0).Int(i).Float(0.5f + 0.1f * float(set)).Float(0.25f).Float(1.0f).Build()});
      calls[set].push_back({getPos, h.Args()
                                        .Int(0)
                                        .Int(i)
                                        .Ref(qeb43vm::kTypeRefFloat, x)
                                        .Ref(qeb43vm::kTypeRefFloat, y)
                                        .Ref(qeb43vm::kTypeRefFloat, z)
                                        .Build()});
    }
  }

  float sink = 0.0f;
  double libraryTotal = 0.0, directTotal = 0.0;
  int round = 0;
  // Set and order both follow round % 2, so set 0 always runs the library pass first and set 1
  // always runs the direct pass first.
  for (auto _ : state) {
    const int set = round % kSealBenchValueSets;
    double libraryTime = 0.0, directTime = 0.0;
    if (round % 2 == 0) {
      libraryTime = RunSealBenchCalls(calls[set]);
      directTime = RunSealBenchDirect(directInstances, set, sink);
    } else {
      directTime = RunSealBenchDirect(directInstances, set, sink);
      libraryTime = RunSealBenchCalls(calls[set]);
    }
    ++round;
    // Only the library pass becomes the reported time, through UseManualTime; the direct pass
    // feeds the counters alone.
    state.SetIterationTime(libraryTime);
    libraryTotal += libraryTime;
    directTotal += directTime;
  }
  // Both passes left the same values behind.
  if (libraryInstances.back()->GetPosition().x != directInstances.back()->GetPosition().x ||
      libraryInstances.back()->rotation.angle0 != directInstances.back()->rotation.angle0)
    state.SkipWithError("the passes disagree");
  state.counters["calls"] = double(calls[0].size());
  state.counters["direct_us"] = directTotal * 1e6 / double(state.iterations());
  // Above 1 means the dispatcher is slower; the guard avoids dividing by zero.
  state.counters["vs_direct"] = directTotal > 0.0 ? libraryTotal / directTotal : 0.0;
}
// An even, fixed count gives each set/order pairing 200 iterations.
BENCHMARK(BM_SealEngineInstancePlacement)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(400);

}  // namespace
