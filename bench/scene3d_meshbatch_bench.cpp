// Drawing many copies of one small static mesh: 1,000 owners of one mesh
// (a two-triangle quad, argument 2, or a twelve-triangle box, argument 12)
// through the frame's draw list, grouped into instanced batches of up to 64,
// against the same 1,000 meshes as one draw each (the path taken when the
// engine reports no instancing), in the same run on the GL engine.  Every
// frame ends with a read-back, so the GPU work counts.
//
// The pair benchmark runs both ways in turn, one frame each, so that both
// see the same load on a shared machine; its ratio is the median of the
// pairs' ratios of process CPU time (all of the GL engine's threads: the
// figure a busy machine disturbs least), wall_ratio the same by the clock.
// One untimed pair first builds what the first frames would (programs,
// copied pieces).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchscene.h"
#include "bench/benchturns.h"
#include "graphics/engine/graphengine.h"
#include "interfaces/irendertexture.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/common/meshdrawlist.h"
#include "scene3d/model/mesh.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/polydata.h"

namespace {

constexpr int kBatchBenchCopies = 1000;
constexpr int kBatchBenchSide = 64;

// A box of side 0.02 about the origin: eight corners, twelve triangles; or
// only its front face.
common::CInterfacePtr<sealengine::CPolyData> BatchBenchBox(bool faceOnly) {
  common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("box", nullptr), common::AdoptRef);
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  sealengine::SPolyDataNormal normal;
  normal.normal = {0, 0, -1};
  data->normals = {normal};
  for (int k = 0; k < 8; ++k) {
    sealengine::SPolyDataPosition p;
    p.point = {k & 1 ? 0.01f : -0.01f, k & 2 ? 0.01f : -0.01f, k & 4 ? 0.01f : -0.01f};
    data->positions.push_back(p);
  }
  auto object = std::make_unique<sealengine::CPolyDataObject>();
  object->name = "box";
  object->lighting = false;
  const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& f : faces) {
    if (faceOnly && &f != &faces[0])
      break;
    const int triangles[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
    for (const auto& t : triangles) {
      sealengine::SPolyDataTriangle triangle;
      for (int c = 0; c < 3; ++c) {
        triangle.corners[c].position = t[c];
        triangle.corners[c].normal = 0;
        triangle.corners[c].color = 0xFFFFFFFF;
      }
      object->triangles.push_back(triangle);
    }
  }
  data->objects.push_back(std::move(object));
  return data;
}

// The copies of one mesh.
struct SBatchBenchSet {
  common::CInterfacePtr<sealengine::CPolyData> box;
  common::CInterfacePtr<sealengine::CConstMeshList> list;
  std::vector<sealengine::SMeshOwner> owners;
  std::vector<std::unique_ptr<sealengine::CMeshList>> meshes;
};

struct SBatchBench {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  sealengine::CRenderContext context;
  sealengine::CSurfaceTextureCache surfaces;
  SBatchBenchSet sets[2];  // the quad, the box
  common::CInterfacePtr<IRenderTexture> target;
  common::CInterfacePtr<ISurface> readBack;
  std::string error;

  bool Make() {
    if (!benchscene::MakeSceneEngine(kBatchBenchSide, engine, context))
      return error = "no GL engine", false;
    for (int k = 0; k < 2; ++k)
      if (!MakeSet(sets[k], k == 0))
        return false;
    target = common::AdoptInterface(engine->CreateRenderTexture());
    readBack = common::AdoptInterface(
        surfacefactory::GetSurfaceFactory()->CreateSurface(kBatchBenchSide, kBatchBenchSide, 32));
    if (!target->Create(kBatchBenchSide, kBatchBenchSide, 0, 1, 0, false) || readBack.IsNull())
      return error = "no target", false;
    return true;
  }

  bool MakeSet(SBatchBenchSet& set, bool faceOnly) {
    auto& box = set.box;
    auto& list = set.list;
    auto& owners = set.owners;
    auto& meshes = set.meshes;
    box = BatchBenchBox(faceOnly);
    list = common::CInterfacePtr<sealengine::CConstMeshList>(new sealengine::CConstMeshList("box", nullptr),
                                                             common::AdoptRef);
    if (!list->Build(*box.Get(), false, surfaces) ||
        !list->CreateVertexBuffer(*box.Get(), false, false, engine.Get()) || !list->CreateIndexBuffer(engine.Get()))
      return error = "no mesh list", false;
    // A 40 x 25 grid of copies over the target.
    owners.resize(kBatchBenchCopies);
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    for (int i = 0; i < kBatchBenchCopies; ++i) {
      math3d::SetTranslationByValue(owners[static_cast<size_t>(i)].world, -0.95f + 0.048f * static_cast<float>(i % 40),
                                    -0.95f + 0.076f * static_cast<float>(i / 40), 0.5f);
      meshes.push_back(std::make_unique<sealengine::CMeshList>());
      if (!meshes.back()->Build(*box.Get(), &owners[static_cast<size_t>(i)], list.Get()))
        return error = "no meshes", false;
      meshes.back()->SetMultiplyColours(white, nullptr, 0);
      meshes.back()->SetAddColours(none, nullptr, 0);
      meshes.back()->SetAlpha(1.0f, nullptr, 0);
    }
    return true;
  }

  bool Frame(const SBatchBenchSet* set, bool instancing) {
    sealengine::CDrawList drawList;
    if (set != nullptr)
      for (const auto& meshList : set->meshes)
        meshList->AddTo(drawList);
    drawList.GroupPending(instancing);
    bool ok = engine->BeginFrame() && target->Begin() && engine->ClearWithDepth(0xFF000000, 1.0f) &&
              engine->SetCullMode(0) && drawList.DrawPass(sealengine::kPassOpaque, &context, engine.Get());
    engine->EndShaderUse();
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }
};

SBatchBench& BatchBench() {
  static SBatchBench* bench = [] {
    // The software GL draws on the calling thread for both sides alike
    // (unless LP_NUM_THREADS is set already): handing each frame to
    // rasterizer threads and back adds a wait that a loaded machine
    // stretches at random, and the pairs' ratios scatter.  It takes effect
    // when this benchmark makes the process's first GL context (run it by
    // its filter); the variable is put back once the context is made.
    const bool set = getenv("LP_NUM_THREADS") == nullptr && setenv("LP_NUM_THREADS", "0", 0) == 0;
    auto* b = new SBatchBench();
    b->Make();
    if (set)
      unsetenv("LP_NUM_THREADS");
    return b;
  }();
  return *bench;
}

// Argument 2: the quad; 12: the box; 0: no meshes (target, clear and
// read-back alone).
void MeshCopies(benchmark::State& state, bool instancing) {
  SBatchBench& b = BatchBench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : state)
    if (!b.Frame(state.range(0) == 0 ? nullptr : &b.sets[state.range(0) == 2 ? 0 : 1], instancing)) {
      state.SkipWithError("a frame failed");
      return;
    }
  state.SetItemsProcessed(state.iterations() * kBatchBenchCopies);
}

void BM_MeshCopiesBatched(benchmark::State& state) { MeshCopies(state, true); }
BENCHMARK(BM_MeshCopiesBatched)->Arg(0)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_MeshCopiesOneDrawEach(benchmark::State& state) { MeshCopies(state, false); }
BENCHMARK(BM_MeshCopiesOneDrawEach)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond);

// One batched and one one-draw-each frame an iteration, their order
// alternating; the iteration's time is the batched frame's.
void BM_MeshCopiesPair(benchmark::State& state) {
  SBatchBench& b = BatchBench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  const SBatchBenchSet* set = &b.sets[state.range(0) == 2 ? 0 : 1];
  if (!b.Frame(set, true) || !b.Frame(set, false)) {
    state.SkipWithError("a frame failed");
    return;
  }
  std::vector<double> batched, oneEach, ratios, batchedCpu, oneEachCpu, cpuRatios;
  bool batchedFirst = true;
  for (auto _ : state) {
    double seconds[2] = {0, 0}, cpu[2] = {0, 0};  // batched, one draw each
    for (int k = 0; k < 2; ++k) {
      const bool instancing = (k == 0) == batchedFirst;
      const double startCpu = benchturns::ProcessSeconds();
      const auto start = std::chrono::steady_clock::now();
      if (!b.Frame(set, instancing)) {
        state.SkipWithError("a frame failed");
        return;
      }
      seconds[instancing ? 0 : 1] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu[instancing ? 0 : 1] = benchturns::ProcessSeconds() - startCpu;
    }
    batchedFirst = !batchedFirst;
    state.SetIterationTime(seconds[0]);
    batched.push_back(seconds[0]);
    oneEach.push_back(seconds[1]);
    ratios.push_back(seconds[0] > 0 ? seconds[1] / seconds[0] : 0.0);
    batchedCpu.push_back(cpu[0]);
    oneEachCpu.push_back(cpu[1]);
    cpuRatios.push_back(cpu[0] > 0 ? cpu[1] / cpu[0] : 0.0);
  }
  state.counters["batched_ms"] = benchturns::Median(batched) * 1000.0;
  state.counters["one_each_ms"] = benchturns::Median(oneEach) * 1000.0;
  state.counters["wall_ratio"] = benchturns::Median(ratios);
  state.counters["batched_cpu_ms"] = benchturns::Median(batchedCpu) * 1000.0;
  state.counters["one_each_cpu_ms"] = benchturns::Median(oneEachCpu) * 1000.0;
  state.counters["ratio"] = benchturns::Median(cpuRatios);
  state.SetItemsProcessed(state.iterations() * kBatchBenchCopies);
}
BENCHMARK(BM_MeshCopiesPair)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
