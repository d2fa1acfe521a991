// A frame of the scene renderer: 200 copies of a skinned 2,000-triangle
// model with 40 bones through BuildViews and Render (draw list, sort, render
// parameter, viewport, every pass), against a plain loop over the same 200
// meshes that binds the same draw parameters (the same palettes) through the
// same shader binder and draws the same index ranges, in the same run on the
// GL engine.  Every frame ends with a read-back, so the GPU work counts.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/graphengine.h"
#include "interfaces/irendertexture.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/render/renderer.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/constmeshlist.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/mesh.h"
#include "scene3d/scene/meshdrawlist.h"
#include "scene3d/scene/meshgeometry.h"
#include "scene3d/scene/scene.h"

namespace {

constexpr int kRendererBenchCopies = 200;
constexpr int kRendererBenchBones = 40;
constexpr int kRendererBenchSide = 128;
// A 40 x 25 grid of quads: 2,000 triangles.
constexpr int kRendererBenchColumns = 40;
constexpr int kRendererBenchRows = 25;

// A flat grid of 2,000 triangles in the xy plane, each column of quads on
// its own bone.
common::CInterfacePtr<sealengine::CPolyData> RendererBenchModel() {
  common::CInterfacePtr<sealengine::CPolyData> data(new sealengine::CPolyData("grid", nullptr), common::AdoptRef);
  data->materials[0] = std::make_unique<sealengine::CPolyDataMaterial>();
  sealengine::SPolyDataNormal normal;
  normal.normal = {0, 0, -1};
  data->normals = {normal};
  auto object = std::make_unique<sealengine::CPolyDataObject>();
  object->name = "grid";
  for (int b = 0; b < kRendererBenchBones; ++b)
    object->bones.push_back(b);
  const auto corner = [&](int column, int row, int bone) {
    sealengine::SPolyDataPosition p;
    p.point = {0.002f * static_cast<float>(column), 0.002f * static_cast<float>(row), 0.0f};
    p.bones = {bone};
    p.weights = {1.0f};
    data->positions.push_back(p);
    return static_cast<int32_t>(data->positions.size() - 1);
  };
  for (int row = 0; row < kRendererBenchRows; ++row)
    for (int column = 0; column < kRendererBenchColumns; ++column) {
      const int bone = column % kRendererBenchBones;
      const int32_t a = corner(column, row, bone), b = corner(column + 1, row, bone),
                    c = corner(column + 1, row + 1, bone), d = corner(column, row + 1, bone);
      for (const auto& t : {std::vector<int32_t>{a, b, c}, std::vector<int32_t>{a, c, d}}) {
        sealengine::SPolyDataTriangle triangle;
        for (int k = 0; k < 3; ++k) {
          triangle.corners[k].position = t[static_cast<size_t>(k)];
          triangle.corners[k].normal = 0;
          triangle.corners[k].color = 0xFFFFFFFF;
        }
        object->triangles.push_back(triangle);
      }
    }
  data->objects.push_back(std::move(object));
  return data;
}

class CRendererBenchViews final : public sealengine::IRenderViews {
public:
  explicit CRendererBenchViews(const std::vector<std::unique_ptr<sealengine::CMeshList>>& meshes)
      : m_meshes(meshes) {}
  bool Sync(const sealengine::SViewSync&) override { return true; }
  bool BuildParticleCameras(const sealengine::SCameraOrientation&) override { return true; }
  bool UpdateParticles(const sealengine::SViewFrame&) override { return true; }
  bool Update(const sealengine::SViewFrame&) override { return true; }
  void CollectShadowBounds(std::vector<sealengine::CSphereVolume>&) override {}
  void CollectDrawInstances(sealengine::CDrawList& drawList) override {
    for (const auto& meshList : m_meshes)
      meshList->AddTo(drawList);
  }
  bool IsLoading() const override { return false; }
  bool IsWorkPending() const override { return false; }
  bool IsInSync(const sealengine::CInstanceList&) const override { return true; }
  void SetThreadedBuilding(bool) override {}

private:
  const std::vector<std::unique_ptr<sealengine::CMeshList>>& m_meshes;
};

struct SRendererBench {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  sealengine::CRenderContext context;
  sealengine::CSurfaceTextureCache surfaces;
  common::CInterfacePtr<sealengine::CPolyData> model;
  common::CInterfacePtr<sealengine::CConstMeshList> list;
  std::vector<sealengine::SMeshOwner> owners;
  std::vector<sealengine::CMatrixList> bones;
  std::vector<std::unique_ptr<sealengine::CMeshList>> meshes;
  std::unique_ptr<sealengine::CScene> scene;
  std::unique_ptr<sealengine::CSceneRenderer> renderer;
  common::CInterfacePtr<IRenderTexture> target;
  common::CInterfacePtr<ISurface> readBack;
  std::string error;

  bool Make() {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = create.backBufferWidth = kRendererBenchSide;
    create.viewHeight = create.backBufferHeight = kRendererBenchSide;
    create.window = 1;
    engine.Attach(new graphengined3d11::CGraphEngine(create));
    if (!engine->Initialize())
      return error = "no GL engine", false;
    context.SetShaderBinder(std::make_unique<sealengine::CShaderBinder>(engine.Get()));
    context.shaderSettings = {2, 0};
    model = RendererBenchModel();
    list = common::CInterfacePtr<sealengine::CConstMeshList>(new sealengine::CConstMeshList("grid", nullptr),
                                                             common::AdoptRef);
    if (!list->Build(*model.Get(), true, surfaces) ||
        !list->CreateVertexBuffer(*model.Get(), false, true, engine.Get()) || !list->CreateIndexBuffer(engine.Get()))
      return error = "no mesh list", false;
    owners.resize(kRendererBenchCopies);
    bones.resize(kRendererBenchCopies);
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < owners.size(); ++i) {
      // A 20 x 10 grid of copies in front of the camera, each bone moved a
      // little.
      math3d::SetTranslationByValue(owners[i].world, -1.0f + 0.1f * static_cast<float>(i % 20),
                                    -0.5f + 0.1f * static_cast<float>(i / 20), 3.0f);
      bones[i].Resize(kRendererBenchBones);
      for (int b = 0; b < kRendererBenchBones; ++b)
        math3d::SetTranslationByValue(*bones[i].At(static_cast<size_t>(b)), 0.0f, 0.0005f * static_cast<float>(b), 0.0f);
      owners[i].bones = &bones[i];
      meshes.push_back(std::make_unique<sealengine::CMeshList>());
      if (!meshes.back()->Build(*model.Get(), &owners[i], list.Get()))
        return error = "no meshes", false;
      meshes.back()->SetMultiplyColours(white, nullptr, 0);
      meshes.back()->SetAddColours(none, nullptr, 0);
      meshes.back()->SetAlpha(1.0f, nullptr, 0);
    }
    scene = std::make_unique<sealengine::CScene>(nullptr, engine.Get(), nullptr, nullptr, nullptr);
    renderer = std::make_unique<sealengine::CSceneRenderer>(
        [this] { return std::make_unique<CRendererBenchViews>(meshes); });
    renderer->SetSettingsHook([](sealengine::SRenderFrameSettings& s) {
      s.requestedLevel = 2;
      s.viewport = common::CRect(0, 0, kRendererBenchSide, kRendererBenchSide);
      s.projection.Set(kRendererBenchSide, kRendererBenchSide, 0.5f, 20.0f, 60.0f);
    });
    if (!renderer->Initialize(scene.get(), engine.Get()))
      return error = "no renderer", false;
    target = common::AdoptInterface(engine->CreateRenderTexture());
    readBack = common::AdoptInterface(
        surfacefactory::GetSurfaceFactory()->CreateSurface(kRendererBenchSide, kRendererBenchSide, 32));
    if (!target->Create(kRendererBenchSide, kRendererBenchSide, 0, 1, 0, true) || readBack.IsNull())
      return error = "no target", false;
    return true;
  }

  bool RendererFrame() {
    bool ok = renderer->BuildViews(scene->GetInstances(), 16, nullptr, nullptr, nullptr) && engine->BeginFrame() &&
              target->Begin() && engine->ClearWithDepth(0xFF000000, 1.0f) && renderer->Render();
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }

  // The same meshes' draws in the opaque pass, one after another, with the
  // renderer's render parameter.
  bool PlainFrame() {
    context.viewMatrix = renderer->GetContext().viewMatrix;
    context.projectionMatrix = renderer->GetContext().projectionMatrix;
    bool ok = engine->BeginFrame() && target->Begin() && engine->ClearWithDepth(0xFF000000, 1.0f);
    for (const auto& meshList : meshes)
      for (const auto& mesh : meshList->GetMeshes())
        ok = ok && mesh->Draw(sealengine::kPassOpaque, &context, engine.Get());
    engine->EndShaderUse();
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }
};

SRendererBench& RendererBench() {
  static SRendererBench* bench = [] {
    auto* b = new SRendererBench();
    b->Make();
    // One frame so both loops start from the same warm state.
    if (b->error.empty() && !b->RendererFrame())
      b->error = "the first frame failed";
    return b;
  }();
  return *bench;
}

void RendererBenchLoop(benchmark::State& state, bool renderer) {
  SRendererBench& b = RendererBench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : state)
    if (!(renderer ? b.RendererFrame() : b.PlainFrame())) {
      state.SkipWithError("a frame failed");
      return;
    }
  state.SetItemsProcessed(state.iterations() * kRendererBenchCopies);
}

void BM_SceneRendererSkinnedFrame(benchmark::State& state) { RendererBenchLoop(state, true); }
BENCHMARK(BM_SceneRendererSkinnedFrame)->Unit(benchmark::kMillisecond);

void BM_SceneRendererPlainSkinnedDraws(benchmark::State& state) { RendererBenchLoop(state, false); }
BENCHMARK(BM_SceneRendererPlainSkinnedDraws)->Unit(benchmark::kMillisecond);

}  // namespace
