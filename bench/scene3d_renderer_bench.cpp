// A frame of the scene renderer: 200 copies of a skinned 2,000-triangle
// model with 40 bones through BuildViews and Render (draw list, sort, render
// parameter, viewport, every pass), against two loops over the same 200
// meshes in the same run on the GL engine:
//   - the binder loop binds the same draw parameters (the same palettes)
//     through the same shader binder and draws the same index ranges;
//   - the plain GL loop uses the engine's GL context, the program object
//     and vertex array the renderer's draws use, and per draw uploads that
//     draw's uniform blocks (world, colours, bone palette) with
//     glBufferSubData and draws its index range with glDrawElements; blocks
//     equal for every draw (the view) go up once a frame.  Its picture is
//     checked against the renderer's, pixel for pixel.
// "vs_plain_gl" is the plain loop's frame time over the renderer's (1.0:
// as fast, higher is better); "vs_binder" the same against the binder loop.
// Every frame ends with a read-back, so the GPU work counts.
//
// BM_SceneRendererPanningFrame: 20 of the copies at render level 2 with
// occlusion on (its targets and the Z map), in a view of 1216 x 684 that
// moves by a pixel or two every frame within a 1280 x 720 screen, against
// the same view standing still, drawn by a renderer of its own: "vs_still"
// is the median of the still frame's time over the moving one's (1.0: as
// fast).  A view's targets depend on its size alone, so moving costs
// nothing.
//
// BM_SceneRendererPanningMemory: tazrerun (Arg 0) or tazrerun-glibc (Arg
// 1) runs a console program whose 3D layer, at render level 2 with depth of
// field and occlusion, draws a 1216 x 684 view moving by a pixel or more
// every frame, headless at 1280 x 720, for 140 and for 560 frames; the
// counters are each run's peak resident size and the longer run's excess
// over the shorter's, which fails past four buffers of the render size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "bench/benchfailures.h"
#include "bench/benchgl.h"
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
#include "scene3d/resources/meshgeometry.h"
#include "scene3d/resources/polydata.h"
#include "scene3d/scene/renderer.h"
#include "scene3d/scene/scene.h"
#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/memoryruns.h"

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

// The plain loop's GL entry points (resolved at run time, no GL header).
namespace rawgl = benchgl;

// One draw of the plain loop: its index range and, per uniform block of the
// program, the bytes it reads.
struct SRendererBenchRawDraw {
  rawgl::GLsizei indexCount = 0;
  std::uintptr_t indexOffset = 0;
  std::vector<std::vector<uint8_t>> blocks;
};

// What the plain loop uploads and draws with.
struct SRendererBenchRaw {
  rawgl::SFunctions gl;
  rawgl::GLuint program = 0;
  rawgl::GLenum indexType = rawgl::kUnsignedShort;
  rawgl::SDrawState state;
  // Per block of the program: its binding point, its size, whether every
  // draw uploads its own bytes, the buffer it is uploaded into, and the
  // engine's binding put back after the loop.
  std::vector<rawgl::GLuint> bindings;
  std::vector<rawgl::GLsizeiptr> sizes;
  std::vector<bool> perDraw;
  std::vector<rawgl::GLuint> buffers;
  std::vector<rawgl::SBlockBinding> engineBindings;
  std::vector<SRendererBenchRawDraw> draws;
};

class CRendererBenchViews final : public sealengine::IRenderViews {
public:
  explicit CRendererBenchViews(const std::vector<std::unique_ptr<sealengine::CMeshList>>& meshes)
      : m_meshes(meshes) {}
  bool Sync(const sealengine::SViewSync&) override { return true; }
  bool BuildParticleCameras(sealengine::SCameraOrientation&) override { return true; }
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

// Copies of the model in a 20-wide grid in front of the camera, each bone
// moved a little, over one geometry.
struct SRendererBenchCopies {
  sealengine::CSurfaceTextureCache surfaces;
  common::CInterfacePtr<sealengine::CPolyData> model;
  common::CInterfacePtr<sealengine::CConstMeshList> list;
  std::vector<sealengine::SMeshOwner> owners;
  std::vector<sealengine::CMatrixList> bones;
  std::vector<std::unique_ptr<sealengine::CMeshList>> meshes;

  // What failed, or empty.
  std::string Make(int copies, IGraphEngine* engine) {
    model = RendererBenchModel();
    list = common::CInterfacePtr<sealengine::CConstMeshList>(new sealengine::CConstMeshList("grid", nullptr),
                                                             common::AdoptRef);
    if (!list->Build(*model.Get(), true, surfaces) || !list->CreateVertexBuffer(*model.Get(), false, true, engine) ||
        !list->CreateIndexBuffer(engine))
      return "no mesh list";
    owners.resize(static_cast<size_t>(copies));
    bones.resize(static_cast<size_t>(copies));
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < owners.size(); ++i) {
      math3d::SetTranslationByValue(owners[i].world, -1.0f + 0.1f * static_cast<float>(i % 20),
                                    -0.5f + 0.1f * static_cast<float>(i / 20), 3.0f);
      bones[i].Resize(kRendererBenchBones);
      for (int b = 0; b < kRendererBenchBones; ++b)
        math3d::SetTranslationByValue(*bones[i].At(static_cast<size_t>(b)), 0.0f, 0.0005f * static_cast<float>(b), 0.0f);
      owners[i].bones = &bones[i];
      meshes.push_back(std::make_unique<sealengine::CMeshList>());
      if (!meshes.back()->Build(*model.Get(), &owners[i], list.Get()))
        return "no meshes";
      meshes.back()->SetMultiplyColours(white, nullptr, 0);
      meshes.back()->SetAddColours(none, nullptr, 0);
      meshes.back()->SetAlpha(1.0f, nullptr, 0);
    }
    return {};
  }
};

struct SRendererBench {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  sealengine::CRenderContext context;
  SRendererBenchCopies copies;
  std::unique_ptr<sealengine::CScene> scene;
  std::unique_ptr<sealengine::CSceneRenderer> renderer;
  common::CInterfacePtr<IRenderTexture> target;
  common::CInterfacePtr<ISurface> readBack;
  SRendererBenchRaw raw;
  // The renderer's picture, top row first.
  std::vector<uint8_t> rendererPixels;
  std::string error;

  bool Make() {
    if (!benchscene::MakeSceneEngine(kRendererBenchSide, engine, context))
      return error = "no GL engine", false;
    // A 20 x 10 grid of copies.
    if (error = copies.Make(kRendererBenchCopies, engine.Get()); !error.empty())
      return false;
    scene = std::make_unique<sealengine::CScene>(nullptr, engine.Get(), nullptr, nullptr, nullptr);
    renderer = std::make_unique<sealengine::CSceneRenderer>(
        [this] { return std::make_unique<CRendererBenchViews>(copies.meshes); });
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
    static_cast<sealengine::CRenderParam&>(context) = renderer->GetContext();
    context.shaderSettings = renderer->GetContext().shaderSettings;
    bool ok = engine->BeginFrame() && target->Begin() && engine->ClearWithDepth(0xFF000000, 1.0f);
    engine->SetBlendMode(0);
    for (const auto& meshList : copies.meshes)
      for (const auto& mesh : meshList->GetMeshes())
        ok = ok && mesh->Draw(sealengine::kPassOpaque, &context, engine.Get());
    engine->EndShaderUse();
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }

  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kRendererBenchSide; ++y) {
      const uint8_t* row = readBack->GetPixelAddress(0, y);
      if (row == nullptr)
        return {};
      pixels.insert(pixels.end(), row, row + kRendererBenchSide * 4);
    }
    return pixels;
  }

  // Draws the renderer's meshes once through the binder, as its opaque pass
  // does, and after each draw reads back from GL what the plain loop needs:
  // the program, the fixed-function state, the index range and the bytes of
  // every uniform block the program reads.
  bool MakeRaw() {
    namespace gl = rawgl;
    const gl::SFunctions& f = raw.gl;
    if (!raw.gl.Load())
      return error = "no GL entry points", false;
    static_cast<sealengine::CRenderParam&>(context) = renderer->GetContext();
    context.shaderSettings = renderer->GetContext().shaderSettings;
    if (!engine->BeginFrame() || !target->Begin() || !engine->ClearWithDepth(0xFF000000, 1.0f))
      return error = "no capture frame", false;
    engine->SetBlendMode(0);
    size_t totalIndices = 0;
    for (const auto& node : copies.list->GetNodes())
      totalIndices += 3 * static_cast<size_t>(node->GetPart().GetTriangleCount());
    for (const auto& meshList : copies.meshes)
      for (const auto& mesh : meshList->GetMeshes()) {
        if (!mesh->Draw(sealengine::kPassOpaque, &context, engine.Get()))
          return error = "a capture draw failed", false;
        const auto program = static_cast<gl::GLuint>(f.Integer(gl::kCurrentProgram));
        if (raw.program == 0) {
          raw.program = program;
          raw.state.Read(f);
          gl::GLint bufferSize = 0;
          f.GetBufferParameteriv(gl::kElementArrayBuffer, gl::kBufferSize, &bufferSize);
          raw.indexType = static_cast<size_t>(bufferSize) >= 4 * totalIndices ? gl::kUnsignedInt : gl::kUnsignedShort;
          gl::GLint blocks = 0;
          f.GetProgramiv(program, gl::kActiveUniformBlocks, &blocks);
          for (gl::GLint b = 0; b < blocks; ++b) {
            gl::GLint binding = 0, size = 0;
            f.GetActiveUniformBlockiv(program, static_cast<gl::GLuint>(b), gl::kUniformBlockBinding, &binding);
            f.GetActiveUniformBlockiv(program, static_cast<gl::GLuint>(b), gl::kUniformBlockDataSize, &size);
            raw.bindings.push_back(static_cast<gl::GLuint>(binding));
            raw.sizes.push_back(size);
            raw.engineBindings.push_back(
                {static_cast<gl::GLuint>(f.IndexedInteger(gl::kUniformBufferBinding, static_cast<gl::GLuint>(binding))),
                 f.IndexedInteger(gl::kUniformBufferStart, static_cast<gl::GLuint>(binding)),
                 f.IndexedInteger(gl::kUniformBufferSize, static_cast<gl::GLuint>(binding))});
          }
          raw.perDraw.assign(raw.bindings.size(), false);
        } else if (program != raw.program) {
          return error = "the draws use more than one program", false;
        }
        const sealengine::CMeshPart& part = mesh->GetGeometry()->GetPart();
        SRendererBenchRawDraw draw;
        draw.indexCount = 3 * part.GetTriangleCount();
        draw.indexOffset = static_cast<std::uintptr_t>(part.GetStartIndex()) *
                           (raw.indexType == gl::kUnsignedInt ? 4u : 2u);
        for (size_t b = 0; b < raw.bindings.size(); ++b) {
          std::vector<uint8_t> bytes(static_cast<size_t>(raw.sizes[b]));
          const auto buffer = static_cast<gl::GLuint>(f.IndexedInteger(gl::kUniformBufferBinding, raw.bindings[b]));
          const gl::GLint start = f.IndexedInteger(gl::kUniformBufferStart, raw.bindings[b]);
          f.BindBuffer(gl::kCopyReadBuffer, buffer);
          f.GetBufferSubData(gl::kCopyReadBuffer, start, raw.sizes[b], bytes.data());
          f.BindBuffer(gl::kCopyReadBuffer, 0);
          if (!raw.draws.empty() && bytes != raw.draws.front().blocks[b])
            raw.perDraw[b] = true;
          draw.blocks.push_back(std::move(bytes));
        }
        raw.draws.push_back(std::move(draw));
      }
    engine->EndShaderUse();
    if (!target->End() || raw.draws.empty())
      return error = "no capture frame", false;
    for (size_t b = 0; b < raw.bindings.size(); ++b) {
      gl::GLuint buffer = 0;
      f.GenBuffers(1, &buffer);
      f.BindBuffer(gl::kUniformBuffer, buffer);
      f.BufferData(gl::kUniformBuffer, raw.sizes[b], raw.draws.front().blocks[b].data(), gl::kStreamDraw);
      raw.buffers.push_back(buffer);
    }
    f.BindBuffer(gl::kUniformBuffer, 0);
    return true;
  }

  // The plain GL loop: the engine begins the frame and its target; then
  // plain GL calls clear, set the draw state, program and uniform blocks,
  // and draw; the engine's own bindings and state are put back after.
  bool RawFrame() {
    namespace gl = rawgl;
    const gl::SFunctions& f = raw.gl;
    bool ok = engine->BeginFrame() && target->Begin();
    if (ok) {
      gl::SDrawState previous;
      previous.Read(f);
      const auto previousProgram = static_cast<gl::GLuint>(f.Integer(gl::kCurrentProgram));
      raw.state.Apply(f);
      f.DepthMask(1);
      const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f}, far = 1.0f;
      f.ClearBufferfv(gl::kColor, 0, black);
      f.ClearBufferfv(gl::kDepth, 0, &far);
      f.DepthMask(static_cast<gl::GLboolean>(raw.state.depthWrite != 0));
      f.UseProgram(raw.program);
      for (size_t b = 0; b < raw.buffers.size(); ++b) {
        f.BindBufferBase(gl::kUniformBuffer, raw.bindings[b], raw.buffers[b]);
        if (!raw.perDraw[b])
          f.BufferSubData(gl::kUniformBuffer, 0, raw.sizes[b], raw.draws.front().blocks[b].data());
      }
      for (const SRendererBenchRawDraw& draw : raw.draws) {
        for (size_t b = 0; b < raw.buffers.size(); ++b)
          if (raw.perDraw[b]) {
            f.BindBuffer(gl::kUniformBuffer, raw.buffers[b]);
            f.BufferSubData(gl::kUniformBuffer, 0, raw.sizes[b], draw.blocks[b].data());
          }
        f.DrawElements(gl::kTriangles, draw.indexCount, raw.indexType, reinterpret_cast<const void*>(draw.indexOffset));
      }
      for (size_t b = 0; b < raw.buffers.size(); ++b) {
        const gl::SBlockBinding& e = raw.engineBindings[b];
        if (e.size > 0)
          f.BindBufferRange(gl::kUniformBuffer, raw.bindings[b], e.buffer, e.start, e.size);
        else
          f.BindBufferBase(gl::kUniformBuffer, raw.bindings[b], e.buffer);
      }
      f.BindBuffer(gl::kUniformBuffer, 0);
      f.UseProgram(previousProgram);
      previous.Apply(f);
    }
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }
};

SRendererBench& RendererBench() {
  static SRendererBench* bench = [] {
    auto* b = new SRendererBench();
    // One renderer frame so every loop starts from the same warm state; its
    // picture is the one the plain loop must give.
    if (b->Make()) {
      if (!b->RendererFrame())
        b->error = "the first frame failed";
      else
        b->rendererPixels = b->Pixels();
    }
    if (b->error.empty() && b->MakeRaw() && (!b->RawFrame() || b->Pixels() != b->rendererPixels))
      b->error = "the plain GL frame differs from the renderer's";
    return b;
  }();
  return *bench;
}

// Each iteration draws one frame each way (the order turns every
// iteration); the reported time is the renderer's.
void BM_SceneRendererSkinnedFrame(benchmark::State& state) {
  SRendererBench& b = RendererBench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  std::array<std::vector<double>, 3> times;
  if (!benchturns::RunInTurns<3>(
          state, {[&] { return b.RendererFrame(); }, [&] { return b.RawFrame(); }, [&] { return b.PlainFrame(); }},
          times))
    return;
  const double rendererTotal = benchturns::Sum(times[0]), rawTotal = benchturns::Sum(times[1]),
               binderTotal = benchturns::Sum(times[2]);
  // The last frame of each way still gives the same picture.
  if (!b.RawFrame() || b.Pixels() != b.rendererPixels) {
    state.SkipWithError("the plain GL frame changed");
    return;
  }
  state.SetItemsProcessed(state.iterations() * kRendererBenchCopies);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plain_gl_ms"] = rawTotal * 1e3 / iterations;
  state.counters["binder_ms"] = binderTotal * 1e3 / iterations;
  state.counters["vs_plain_gl"] = rendererTotal > 0.0 ? rawTotal / rendererTotal : 0.0;
  state.counters["vs_binder"] = rendererTotal > 0.0 ? binderTotal / rendererTotal : 0.0;
}
BENCHMARK(BM_SceneRendererSkinnedFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- a view moving at one size ----------------------------------------------------

constexpr int kPanningTargetWidth = 1280;
constexpr int kPanningTargetHeight = 720;
constexpr int kPanningViewWidth = 1216;
constexpr int kPanningViewHeight = 684;
constexpr int kPanningCopies = 20;

// Copies of the model drawn by two renderers on one engine into one target: one
// with its view standing still, one with its view moving every frame.
struct SPanningBench {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  sealengine::CRenderContext context;
  SRendererBenchCopies copies;
  std::unique_ptr<sealengine::CScene> scene;
  std::unique_ptr<sealengine::CSceneRenderer> still;
  std::unique_ptr<sealengine::CSceneRenderer> moving;
  common::CInterfacePtr<IRenderTexture> target;
  common::CInterfacePtr<ISurface> readBack;
  int frame = 0;  // the moving view's frames so far
  std::string error;

  static void Settings(sealengine::SRenderFrameSettings& s, int x, int y) {
    s.requestedLevel = 2;
    s.viewport = common::CRect(x, y, kPanningViewWidth, kPanningViewHeight);
    s.projection.Set(kPanningViewWidth, kPanningViewHeight, 0.5f, 20.0f, 60.0f);
    s.options.ints[sealengine::kRenderOptionIntOcclusion] = 1;
    s.occlusion = {0.0f, 0.0f, 0.0f, 0.05f, 1.0f, 1.0f, 3.0f, 0.05f, 0.2f};
  }

  bool Make() {
    if (!benchscene::MakeSceneEngine(kPanningTargetWidth, kPanningTargetHeight, engine, context))
      return error = "no GL engine", false;
    if (error = copies.Make(kPanningCopies, engine.Get()); !error.empty())
      return false;
    scene = std::make_unique<sealengine::CScene>(nullptr, engine.Get(), nullptr, nullptr, nullptr);
    const auto views = [this] { return std::make_unique<CRendererBenchViews>(copies.meshes); };
    still = std::make_unique<sealengine::CSceneRenderer>(views);
    moving = std::make_unique<sealengine::CSceneRenderer>(views);
    constexpr int kRoomX = kPanningTargetWidth - kPanningViewWidth, kRoomY = kPanningTargetHeight - kPanningViewHeight;
    still->SetSettingsHook([](sealengine::SRenderFrameSettings& s) { Settings(s, kRoomX / 2, kRoomY / 2); });
    // Across the room and back, 2 pixels a frame, and down by 1.
    moving->SetSettingsHook([this](sealengine::SRenderFrameSettings& s) {
      const int x = 2 * frame % (2 * kRoomX), y = frame % kRoomY;
      Settings(s, x < kRoomX ? x : 2 * kRoomX - x, y);
    });
    if (!still->Initialize(scene.get(), engine.Get()) || !moving->Initialize(scene.get(), engine.Get()))
      return error = "no renderer", false;
    target = common::AdoptInterface(engine->CreateRenderTexture());
    readBack = common::AdoptInterface(
        surfacefactory::GetSurfaceFactory()->CreateSurface(kPanningTargetWidth, kPanningTargetHeight, 32));
    if (!target->Create(kPanningTargetWidth, kPanningTargetHeight, 0, 1, 0, true) || readBack.IsNull())
      return error = "no target", false;
    return true;
  }

  bool Frame(sealengine::CSceneRenderer& renderer) {
    bool ok = renderer.BuildViews(scene->GetInstances(), 16, nullptr, nullptr, nullptr) && engine->BeginFrame() &&
              target->Begin() && engine->ClearWithDepth(0xFF000000, 1.0f) && renderer.Render();
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }
  bool StillFrame() { return Frame(*still); }
  bool MovingFrame() {
    ++frame;
    return Frame(*moving);
  }
};

SPanningBench& PanningBench() {
  static SPanningBench* bench = [] {
    auto* b = new SPanningBench();
    // A frame each, so both start warm with their targets made.
    if (b->Make() && (!b->StillFrame() || !b->MovingFrame()))
      b->error = "the first frame failed";
    if (b->error.empty() && !b->moving->IsOcclusionMade())
      b->error = "no occlusion";
    return b;
  }();
  return *bench;
}

// Each iteration draws one frame of each view (the order turns every
// iteration); the reported time is the moving view's.
void BM_SceneRendererPanningFrame(benchmark::State& state) {
  SPanningBench& b = PanningBench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  std::array<std::vector<double>, 2> times;
  if (!benchturns::RunInTurns<2>(state, {[&] { return b.MovingFrame(); }, [&] { return b.StillFrame(); }}, times))
    return;
  benchturns::ReportPairs(state, times, "vs_still", true, "moving_ms", "still_ms", 1e3);
}
BENCHMARK(BM_SceneRendererPanningFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(10.0);

// The memory runs' 3D layer with its viewport moved every frame, its size
// kept: x = frame mod 64, y = frame mod 36.
memoryruns::SProgram PanningScene(int frames) {
  const memoryruns::SScene scene = memoryruns::SceneTargetsPieces(0, memoryruns::EResize::Never);
  const auto position = [](int modulus) {
    return testsupport::consoleprogram::PushGlobal(1) + "  Push " + std::to_string(modulus) + "\n  IntModulus\n";
  };
  const std::string pan = "  Push 0\n" + position(64) + position(36) +
                          "  Push 1216\n  Push 684\n  CallHll SealEngine SetViewport 0\n  Pop\n";
  return {scene.libraries, scene.start + memoryruns::Loop(pan + scene.frameWork + memoryruns::Frame(true), frames), {}};
}

void BM_SceneRendererPanningMemory(benchmark::State& state) {
  const bool glibc = state.range(0) == 1;
  const std::string tazrerun = std::string(TAZRE_TAZRERUN) + (glibc ? "-glibc" : "");
  state.SetLabel(glibc ? "tazrerun-glibc" : "tazrerun");
  for (auto _ : state) {
    const memoryruns::SMeasured shorter = memoryruns::Measure(tazrerun, "panning", PanningScene(140));
    const memoryruns::SMeasured longer = memoryruns::Measure(tazrerun, "panning", PanningScene(560));
    const memoryruns::SExcess excess =
        memoryruns::CompareRuns(shorter, longer, memoryruns::kMarginBuffers, "the panning view grew by");
    if (!excess.ran) {
      benchfailures::Fail(state, excess.error);
      return;
    }
    state.counters["peak_140_MiB"] = double(shorter.peak) / memoryruns::kMiB;
    state.counters["peak_560_MiB"] = double(longer.peak) / memoryruns::kMiB;
    state.counters["over_short_MiB"] = double(excess.excess) / memoryruns::kMiB;
    if (!excess.withinMargin())
      benchfailures::Fail(state, excess.error);
  }
}
BENCHMARK(BM_SceneRendererPanningMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
