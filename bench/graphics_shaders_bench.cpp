// The shader system: building and first drawing a set of programs with
// nothing kept (cold) against the same with the program store and the
// driver's own cache filled by an earlier build (warm); and the bicubic
// screen filter scaling 1280 x 720 to 1920 x 1080 against the linear copy
// of the same quad, both in the same run.
//
// Cold runs empty both the program store and the driver's shader cache
// (MESA_SHADER_CACHE_DIR, pointed at a folder of this run before the
// context is made) before each build, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "graphics/engine/graphengine.h"
#include "graphics/shaders/shadersystem.h"
#include "interfaces/iindexbuffer.h"
#include "interfaces/irendertexture.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "tests/support/fake3dparams.h"

namespace {

namespace fs = std::filesystem;

// A pre-transformed vertex (position with rhw, a packed colour, one texture coordinate), used for
// the filter triangle and the screen quad and described to the engine by the three codes of
// kFilterCodes.
struct STransformedVertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};

// A model vertex described by the ten codes of kModelCodes; only its size and the first corner's
// fields are set by this file.
struct SModelVertex {
  float position[3];
  float normal[3];
  float tangent[3];
  uint32_t color0, color1;
  float uv[6];
  uint8_t bones[4];
  float weights[4];
};
// Three float triples (36 bytes), two colours (8), six uv floats (24), four bone bytes (4) and
// four weights (16) add up to 88 with no padding, so any field change that alters the stride stops
// the build.
static_assert(sizeof(SModelVertex) == 88);

// These are passed to CreateStatic with their counts, 3 and 10, which must match the array
// lengths.
constexpr int32_t kFilterCodes[] = {0, 4, 6};
constexpr int32_t kModelCodes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// One engine serves all four benchmarks; `root` is this process's temporary folder holding the
// program stores and the driver cache, and `ready` is false when the engine failed to initialize,
// in which case every benchmark skips.
struct SFixture {
  fs::path root;
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  bool ready = false;
};

// Built on the first call and never deleted, so the atexit handler can still reach it.
SFixture& Fixture() {
  static SFixture* fixture = [] {
    auto* f = new SFixture();
    // The process id in the name keeps two benchmark runs on one machine from sharing or removing
    // each other's folders.
    f->root = fs::temp_directory_path() / ("tazre-shaderbench-" + std::to_string(::getpid()));
    fs::create_directories(f->root / "mesa");
    // Set, overwriting any earlier value, before the engine is made, so the driver's cache lands
    // in this run's folder.
    setenv("MESA_SHADER_CACHE_DIR", (f->root / "mesa").c_str(), 1);
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    graphengined3d11::SGraphEngineCreate create;
    create.viewWidth = create.backBufferWidth = 1920;
    create.viewHeight = create.backBufferHeight = 1080;
    create.window = 1;
    f->engine.Attach(new graphengined3d11::CGraphEngine(create));
    f->ready = f->engine->Initialize();
    // A capture-free lambda is required by atexit; at exit, Fixture() returns the object already
    // built.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Fixture().root, ignored);
    });
    return f;
  }();
  return *fixture;
}

// Errors are ignored, so a missing folder simply ends up created empty.
void EmptyFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
}

// Removes the driver cache's entries, keeping its folders and index (which
// the driver made once and keeps using).
void EmptyDriverCache(const fs::path& folder) {
  // When the folder is missing, the iterator starts at its end and nothing is removed.
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored))
    if (entry.is_regular_file(ignored) && entry.path().filename() != "index")
      fs::remove(entry.path(), ignored);
}

// Builds the programs of the filters, the casters and each model switch
// alone, drawing once with each (a 1 x 1 target, a one-triangle draw).
bool BuildAndDrawAll(graphengined3d11::CGraphEngine& engine, const std::string& store) {
  // Each call builds with a new CShaderSystem pointed at `store`, so a warm build can only reuse
  // what the store folder and the driver cache hold.
  graphengined3d11::CShaderSystem system(engine, 0, false);
  system.Store().SetFolder(store);
  if (!system.Init())
    return false;
  auto target = common::AdoptInterface(engine.CreateRenderTexture());
  auto filterQuad = common::AdoptInterface(engine.CreateVertexBuffer());
  auto model = common::AdoptInterface(engine.CreateVertexBuffer());
  auto indices = common::AdoptInterface(engine.CreateIndexBuffer());
  // One triangle over the corners (0,0), (1,0) and (0,1) at depth 0.5, in white.
  const STransformedVertex quad[3] = {{0, 0, 0.5f, 1, ~0u, 0, 0}, {1, 0, 0.5f, 1, ~0u, 1, 0}, {0, 1, 0.5f, 1, ~0u, 0, 1}};
  auto corner = [](float x, float y) {
    // Normal toward -z, tangent along +x, white colours, zero uvs and bones, and the whole weight
    // on the first bone.
    return SModelVertex{{x, y, 0.5f}, {0, 0, -1}, {1, 0, 0}, ~0u, ~0u, {}, {}, {1, 0, 0, 0}};
  };
  const SModelVertex triangle[3] = {corner(-1, 1), corner(1, 1), corner(-1, -1)};
  const uint16_t index[3] = {0, 1, 2};
  // Any creation or BeginFrame failure returns before any draw, and the caller then skips the
  // benchmark.
  if (!target->Create(1, 1, 0, 1, 0, false) || !filterQuad->CreateStatic(3, kFilterCodes, 3, quad) ||
      !model->CreateStatic(3, kModelCodes, 10, triangle) || !indices->CreateStatic(3, false, index) ||
      !engine.BeginFrame() || !target->Begin())
    return false;
  // `ok` only falls: once false, later binds and draws are skipped, but each Setup call is still
  // made because it is the argument evaluated before the lambda runs.
  bool ok = true;
  auto filter = [&](bool set) { ok = ok && set && filterQuad->Bind() && filterQuad->DrawTriangles(0, 1); };
  // Ten shade-off draws in all (five, four and one), followed by the depth-of-field, SSAO and
  // bicubic filters.
  for (int taps : {3, 5, 7, 9, 11})
    filter(system.SetupShadeOff(false, false, taps, true, 1, 1));
  for (int taps : {3, 5, 11, 15})
    filter(system.SetupShadeOff(false, true, taps, true, 1, 1));
  filter(system.SetupShadeOff(true, false, 5, true, 1, 1));
  filter(system.SetupDepthOfField(0, 1, 1, 1, 1, 1));
  filter(system.SetupSsao(1, 1, 90, 0, 1, 1, 1, 0, 1, 1, 10, 1, 1));
  filter(system.SetupBicubic(1, 1, 1, 1));
  testsupport::CFakeRenderParam render;
  render.light = testsupport::DefaultLightParams();
  auto draw = [&](testsupport::CFakeShaderParam& s, bool alphaTest) {
    testsupport::CFakeDrawParam params;
    ok = ok && system.SetupDraw(&render, &params, &s, alphaTest, 0.5f, 32) && indices->Bind() && model->Bind() &&
         model->DrawIndexedInstanced(0, 0, 0, 0, 1, 1);
  };
  // Two caster draws, the second with the alpha test on.
  for (int variant = 0; variant < 2; ++variant) {
    testsupport::CFakeShaderParam caster;
    caster.kind = 1;
    draw(caster, variant == 1);
  }
  using Set = void (*)(testsupport::CFakeShaderParam&);
  // Captureless generic lambdas convert to this function-pointer type; the first entry leaves
  // every setting at its default.
  const Set models[] = {[](auto&) {},
                        [](auto& s) { s.texture = true; },
                        [](auto& s) { s.lighting = true; },
                        [](auto& s) { s.texture = s.lighting = true; },
                        [](auto& s) { s.fog = true; },
                        [](auto& s) { s.bump = 1; },
                        [](auto& s) { s.specular = s.lighting = true; },
                        [](auto& s) { s.z = true; }};
  for (Set set : models) {
    testsupport::CFakeShaderParam s;
    set(s);
    draw(s, false);
  }
  // The target is ended even when a draw failed, and the result is returned after that.
  target->End();
  return ok;
}

// Warm fills its own store once before the loop; cold empties both caches before each iteration
// with the timer paused, so only the build and the draws are timed.
void BuildPrograms(benchmark::State& state, bool warm) {
  SFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  const fs::path store = f.root / (warm ? "warm" : "cold");
  if (warm) {
    EmptyFolder(store);
    // The result is not checked here, because a failure shows up in the first timed call.
    BuildAndDrawAll(*f.engine.Get(), store.string());  // fills both caches
  }
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      EmptyFolder(store);
      EmptyDriverCache(f.root / "mesa");
      state.ResumeTiming();
    }
    if (!BuildAndDrawAll(*f.engine.Get(), store.string())) {
      state.SkipWithError("a program failed");
      return;
    }
  }
}

// Three iterations each, since every cold iteration rebuilds the whole set.
void BM_ShaderProgramsCold(benchmark::State& state) { BuildPrograms(state, false); }
BENCHMARK(BM_ShaderProgramsCold)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShaderProgramsWarm(benchmark::State& state) { BuildPrograms(state, true); }
BENCHMARK(BM_ShaderProgramsWarm)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ten passes of the screen copy per iteration, then one read-back, so that
// the drawing is finished inside the timing.
void ScreenPass(benchmark::State& state, bool bicubic) {
  SFixture& f = Fixture();
  if (!f.ready) {
    state.SkipWithError("no GL context");
    return;
  }
  graphengined3d11::CGraphEngine& engine = *f.engine.Get();
  auto source = common::AdoptInterface(engine.CreateRenderTexture());
  auto target = common::AdoptInterface(engine.CreateRenderTexture());
  auto quad = common::AdoptInterface(engine.CreateVertexBuffer());
  auto surface = common::AdoptInterface(surfacefactory::GetSurfaceFactory()->CreateSurface(1920, 1080, 32));
  // The quad's corners are given in pixels of the 1920 x 1080 target and ordered for a strip: top
  // left, top right, bottom left, bottom right.
  const STransformedVertex corners[4] = {{0, 0, 0.5f, 1, ~0u, 0, 0},
                                         {1920, 0, 0.5f, 1, ~0u, 1, 0},
                                         {0, 1080, 0.5f, 1, ~0u, 0, 1},
                                         {1920, 1080, 0.5f, 1, ~0u, 1, 1}};
  // A 1280 x 720 source scaled up to a 1920 x 1080 target, as in the bicubic case's SetupBicubic
  // rectangle.
  if (!source->Create(1280, 720, 0, 1, 0, false) || !target->Create(1920, 1080, 0, 1, 0, false) ||
      !quad->CreateStatic(4, kFilterCodes, 3, corners)) {
    state.SkipWithError("no targets");
    return;
  }
  for (auto _ : state) {
    engine.BeginFrame();
    target->Begin();
    for (int pass = 0; pass < 10; ++pass) {
      // The bicubic filter samples the source's full 1280 x 720 rectangle, while the linear case
      // draws the same quad as a plain transformed sprite.
      const bool set = bicubic ? engine.SetupBicubic(0, 0, 1280, 720)
                               : engine.SetupTransformedSpriteDraw(true, false, false, false, true, 0xFFFFFFFF);
      if (!set || !source->Bind(0, bicubic ? 0 : 1, 0, true) || !quad->Bind() || !quad->DrawStrip()) {
        state.SkipWithError("the pass failed");
        return;
      }
    }
    engine.EndShaderUse();
    target->End();
    target->ReadBack(surface.Get());
  }
}

// No fixed iteration count, so the library chooses how many iterations to run.
void BM_ScreenPassLinear(benchmark::State& state) { ScreenPass(state, false); }
BENCHMARK(BM_ScreenPassLinear)->Unit(benchmark::kMillisecond);

void BM_ScreenPassBicubic(benchmark::State& state) { ScreenPass(state, true); }
BENCHMARK(BM_ScreenPassBicubic)->Unit(benchmark::kMillisecond);

}  // namespace
