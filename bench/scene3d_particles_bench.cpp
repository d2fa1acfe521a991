// A frame of one particle effect view: 10,000 additive billboard particles
// from four emitters (a texture each) through Advance, Build and the
// billboard pass, against a plain GL loop in the same run on the GL engine.
// The plain loop uses the engine's GL context, the program, vertex array
// and vertex buffer the view's draws use; per frame it writes the same
// 60,000 vertices into that one dynamic buffer with glBufferSubData, then
// per run of alike billboards sets the run's blend, textures and uniform
// blocks and draws the run with glDrawArrays.  Its picture is checked
// against the view's, pixel for pixel.
// "vs_plain_gl" is the plain loop's frame time over the view's (1.0: as
// fast, higher is better).  Every frame ends with a read-back, so the GPU
// work counts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "bench/benchgl.h"
#include "bench/benchscene.h"
#include "bench/benchturns.h"
#include "exdata/exfile.h"
#include "graphics/engine/graphengine.h"
#include "interfaces/irendertexture.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "media/surface/surfacefactory.h"
#include "scene3d/common/errorqueue.h"
#include "scene3d/particles/particleeffect.h"
#include "scene3d/particles/particleeffectview.h"
#include "scene3d/render/drawparam.h"
#include "scene3d/render/shaderbinder.h"
#include "scene3d/resources/gametexture.h"
#include "scene3d/resources/resourcemanager.h"

namespace {

// Side of the square render target and read-back surface in pixels, so one picture is 256 x 256 x
// 4 = 262,144 bytes.
constexpr int kParticlesBenchSide = 256;
constexpr int kParticlesBenchEmitters = 4;
constexpr int kParticlesBenchPerEmitter = 2500;
// Every Advance is handed this same frame while the scene is not playing; the picture checks
// expect each frame to repeat the first one.
constexpr float kParticlesBenchFrame = 20.0f;
// Texture units whose bindings a run may change.
constexpr benchgl::GLuint kParticlesBenchUnits = 8;

// Four emitters of 2,500 billboards each, spread in a ball around their
// own point in front of the camera; additive, tiny quads, alive through
// the frames the benchmark draws.
std::unique_ptr<sealengine::CParticleEffect> ParticlesBenchEffect() {
  // Builds the effect's text description: a list header, then for each index i an entry "i"
  // holding an emitter named "e<i>", so four emitters give four entries.
  std::string text = "エミッタリスト";
  for (int i = 0; i < kParticlesBenchEmitters; ++i)
    text += (i == 0 ? " * \"" : "* \"") + std::to_string(i) + "\"\n** エミッタ名 = \"e" + std::to_string(i) + "\"\n";
  std::string sjis;
  // The text is converted from UTF-8 to Shift JIS before the text reader parses it.
  common::UTF8ToSJIS(sjis, text);
  const auto reader = exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
  auto effect = std::make_unique<sealengine::CParticleEffect>("fx\\bench");
  // A null reader, a failed load or any emitter count other than four yields null, which Make
  // reports as "no effect".
  if (!reader || !effect->Load(reader.Get()) || effect->GetEmitterCount() != kParticlesBenchEmitters)
    return nullptr;
  const float places[kParticlesBenchEmitters][3] = {
      {-0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.55f}, {-0.5f, 0.5f, 0.6f}, {0.5f, 0.5f, 0.65f}};
  for (int i = 0; i < kParticlesBenchEmitters; ++i) {
    sealengine::CParticleEmitterDef& def = *effect->GetEmitter(i);
    def.kind = sealengine::kKindBillboard;
    def.count = kParticlesBenchPerEmitter;
    def.lifetime = {1000, 0};
    def.spawnPositionType = 1;
    def.spawnRange[0] = 0.3f;
    def.spawnRandomType = 3;
    def.randomSeed = 11 + i;
    def.size = {0.012f, 0.0f, 0.012f, 0.0f, true};
    def.blendType = 1;
    // Two position keys at frames 0 and 10 with the same point keep each emitter at its place up
    // to and past frame 20.
    for (const int32_t frame : {0, 10}) {
      sealengine::SParticlePositionKey key;
      key.frame = frame;
      key.x = places[i][0];
      key.y = places[i][1];
      key.z = places[i][2];
      def.positionKeys.push_back(key);
    }
  }
  return effect;
}

// One run of the plain loop: its vertices, blend, textures and the bytes of
// every uniform block the program reads.
struct SParticlesBenchRun {
  benchgl::GLint firstVertex = 0;
  benchgl::GLsizei vertexCount = 0;
  benchgl::SBlendState blend;
  benchgl::GLuint textures[kParticlesBenchUnits] = {};
  benchgl::GLuint samplers[kParticlesBenchUnits] = {};
  std::vector<std::vector<uint8_t>> blocks;
};

// State captured once by MakeRaw and replayed by RawFrame; engineBindings keeps the engine's own
// uniform buffer bindings so that RawFrame can put them back.
struct SParticlesBenchRaw {
  benchgl::SFunctions gl;
  benchgl::GLuint program = 0;
  benchgl::GLuint vertexArray = 0;
  benchgl::GLuint vertexBuffer = 0;
  benchgl::SDrawState state;
  std::vector<benchgl::GLuint> bindings;
  std::vector<benchgl::GLsizeiptr> sizes;
  std::vector<benchgl::GLuint> buffers;
  std::vector<benchgl::SBlockBinding> engineBindings;
  std::vector<SParticlesBenchRun> runs;
  // The frame's vertices in the batch's order.
  std::vector<uint8_t> vertices;
};

// Set up once by ParticlesBench and then shared by both ways of drawing: the same target,
// read-back surface and engine context serve the view's frames and the plain loop's.
struct SParticlesBench {
  common::CInterfacePtr<graphengined3d11::CGraphEngine> engine;
  sealengine::CRenderContext context;
  std::unique_ptr<sealengine::CResourceManager> manager;
  std::vector<sealengine::GameTexturePtr> textures;
  std::unique_ptr<sealengine::CParticleEffect> effect;
  std::unique_ptr<sealengine::CParticleEffectView> view;
  sealengine::SParticleScene scene;
  sealengine::SParticleCamera camera;
  common::CInterfacePtr<IRenderTexture> target;
  common::CInterfacePtr<ISurface> readBack;
  SParticlesBenchRaw raw;
  std::vector<uint8_t> viewPixels;
  std::string error;

  bool Make() {
    // Called before any engine or view object is made.
    sealengine::SetMainThread();
    if (!benchscene::MakeSceneEngine(kParticlesBenchSide, engine, context))
      return error = "no GL engine", false;
    context.filterLevel = 0;
    context.viewportWidth = context.viewportHeight = kParticlesBenchSide;
    effect = ParticlesBenchEffect();
    if (!effect)
      return error = "no effect", false;

    // One 8 x 8 texture an emitter, each its own colour.
    manager = std::make_unique<sealengine::CResourceManager>(
        nullptr, surfacefactory::GetSurfaceFactory().Get(), nullptr, nullptr, false);
    const uint8_t colours[kParticlesBenchEmitters][3] = {{90, 20, 20}, {20, 90, 20}, {20, 20, 90}, {60, 60, 20}};
    for (int i = 0; i < kParticlesBenchEmitters; ++i) {
      common::CInterfacePtr<ISurface> surface = common::AdoptInterface(
          surfacefactory::GetSurfaceFactory()->CreateSurface(8, 8, 32));
      if (surface.IsNull())
        return error = "no texture surface", false;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint8_t* p = surface->GetPixelAddress(x, y);
          // Each colour row is stored into the pixel's first three bytes in reverse order, with
          // alpha 255 in the fourth.
          p[0] = colours[i][2], p[1] = colours[i][1], p[2] = colours[i][0], p[3] = 255;
        }
      auto texture = std::make_shared<sealengine::CGameTexture>();
      if (!texture->SetSurface(*manager, surface.Get(), "fx\\bench\\t" + std::to_string(i) + ".png"))
        return error = "no texture", false;
      textures.push_back(std::move(texture));
    }

    view = std::make_unique<sealengine::CParticleEffectView>();
    if (!view->Setup(*effect, nullptr, nullptr, nullptr))
      return error = "the view's set-up failed", false;
    size_t particles = 0;
    for (const auto& instance : view->GetEmitterInstances())
      for (const auto& particle : instance->particles) {
        if (!particle->billboard)
          return error = "a particle without a billboard", false;
        // Every particle gets the texture of its own emitter, chosen by emitterIndex, so the four
        // emitters draw in four colours.
        particle->billboard->AddTexture(textures[static_cast<size_t>(instance->emitterIndex)]);
        ++particles;
      }
    // 4 emitters x 2,500 = 10,000; any other count means the view did not spawn what the
    // definitions ask for.
    if (particles != static_cast<size_t>(kParticlesBenchEmitters * kParticlesBenchPerEmitter))
      return error = "not 10,000 particles", false;
    // The view's draw resources must exist before MakeRaw asks for its batch's buffer.
    if (!view->PrepareDraw(engine.Get()))
      return error = "the view's draw resources failed", false;
    view->SetEnabled(true);
    scene.effect = effect.get();
    scene.frame = kParticlesBenchFrame;
    scene.playing = false;
    camera.engine = engine.Get();

    target = common::AdoptInterface(engine->CreateRenderTexture());
    readBack = common::AdoptInterface(
        surfacefactory::GetSurfaceFactory()->CreateSurface(kParticlesBenchSide, kParticlesBenchSide, 32));
    if (!target->Create(kParticlesBenchSide, kParticlesBenchSide, 0, 1, 0, true) || readBack.IsNull())
      return error = "no target", false;
    return true;
  }

  bool ViewFrame() {
    // The && chain stops at the first failure, but the shader release, target end and read-back
    // below still run, so the target is never left begun.
    bool ok = view->Advance(kParticlesBenchFrame, scene) && view->Build(scene, camera) && engine->BeginFrame() &&
              target->Begin() && engine->ClearWithDepth(0xFF000000, 1.0f) &&
              view->Draw(sealengine::kPassAlphaBlend, &context, engine.Get());
    engine->EndShaderUse();
    // End is written before ok so that it runs even after a failure.
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }

  // Copies the read-back row by row into 262,144 bytes; a null row returns an empty vector, which
  // then differs from a full reference picture.
  std::vector<uint8_t> Pixels() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < kParticlesBenchSide; ++y) {
      const uint8_t* row = readBack->GetPixelAddress(0, y);
      if (row == nullptr)
        return {};
      pixels.insert(pixels.end(), row, row + kParticlesBenchSide * 4);
    }
    return pixels;
  }

  // Draws the built batch's runs once through the billboards' own draw, as
  // the batch does, and after each run reads back from GL what the plain
  // loop needs: program, vertex array and buffer, blend, textures and the
  // bytes of every uniform block the program reads.
  bool MakeRaw() {
    namespace gl = benchgl;
    const gl::SFunctions& f = raw.gl;
    if (!raw.gl.Load())
      return error = "no GL entry points", false;
    if (!view->Advance(kParticlesBenchFrame, scene) || !view->Build(scene, camera))
      return error = "no capture build", false;
    const sealengine::CParticleBillboardBatch& batch = view->GetBatch();
    const std::vector<sealengine::CParticleBillboard*>& billboards = batch.GetBillboards();
    // Every particle must be in the batch, or the plain loop would draw a different picture.
    if (billboards.size() != static_cast<size_t>(kParticlesBenchEmitters * kParticlesBenchPerEmitter))
      return error = "not every particle is drawn", false;
    for (const sealengine::CParticleBillboard* billboard : billboards) {
      const auto* bytes = reinterpret_cast<const uint8_t*>(billboard->GetVertices());
      // The vertices are gathered in batch order, the order the runs' firstVertex offsets assume.
      raw.vertices.insert(raw.vertices.end(), bytes,
                          bytes + sizeof(sealengine::SMeshVertex) * sealengine::CParticleBillboard::kVertexCount);
    }
    IVertexBuffer* buffer = batch.GetBuffer();
    if (buffer == nullptr || !engine->BeginFrame() || !target->Begin() || !engine->ClearWithDepth(0xFF000000, 1.0f))
      return error = "no capture frame", false;
    // Depth test on, depth writes off and no culling, set here by hand because the capture draws
    // each run itself rather than through the view's Draw.
    engine->SetZTest(true);
    engine->SetZWrite(false);
    engine->SetCullMode(0);
    if (!buffer->Bind())
      return error = "the batch's buffer does not bind", false;
    size_t i = 0;
    int firstVertex = 0;
    while (i < billboards.size()) {
      sealengine::CParticleBillboard& first = *billboards[i];
      size_t n = 1;
      // A run grows while the next billboard can batch with the run's first one; n counts its
      // billboards.
      while (i + n < billboards.size() && billboards[i + n]->CanBatchWith(first))
        ++n;
      // The run is drawn at firstVertex with 2 * n passed to Draw: two per billboard.
      if (!first.Draw(&context, engine.Get(), buffer, firstVertex, 2 * static_cast<int>(n)))
        return error = "a capture draw failed", false;
      const auto program = static_cast<gl::GLuint>(f.Integer(gl::kCurrentProgram));
      // The first run fixes the program, vertex array, vertex buffer, draw state and the program's
      // uniform block layout; later runs are only checked against that program.
      if (raw.program == 0) {
        raw.program = program;
        raw.vertexArray = static_cast<gl::GLuint>(f.Integer(gl::kVertexArrayBinding));
        raw.vertexBuffer = static_cast<gl::GLuint>(f.Integer(gl::kArrayBufferBinding));
        raw.state.Read(f);
        gl::GLint blocks = 0;
        f.GetProgramiv(program, gl::kActiveUniformBlocks, &blocks);
        for (gl::GLint b = 0; b < blocks; ++b) {
          gl::GLint binding = 0, size = 0;
          f.GetActiveUniformBlockiv(program, static_cast<gl::GLuint>(b), gl::kUniformBlockBinding, &binding);
          f.GetActiveUniformBlockiv(program, static_cast<gl::GLuint>(b), gl::kUniformBlockDataSize, &size);
          raw.bindings.push_back(static_cast<gl::GLuint>(binding));
          raw.sizes.push_back(size);
          // Records which buffer and range the engine had bound at each block's binding point, so
          // RawFrame can restore it.
          raw.engineBindings.push_back(
              {static_cast<gl::GLuint>(f.IndexedInteger(gl::kUniformBufferBinding, static_cast<gl::GLuint>(binding))),
               f.IndexedInteger(gl::kUniformBufferStart, static_cast<gl::GLuint>(binding)),
               f.IndexedInteger(gl::kUniformBufferSize, static_cast<gl::GLuint>(binding))});
        }
      } else if (program != raw.program) {
        return error = "the runs use more than one program", false;
      }
      SParticlesBenchRun run;
      run.firstVertex = firstVertex;
      run.vertexCount = static_cast<gl::GLsizei>(sealengine::CParticleBillboard::kVertexCount * n);
      run.blend.Read(f);
      // Probing each unit switches the active texture unit, so the engine's active unit is saved
      // here and restored after the loop.
      const gl::GLint active = f.Integer(gl::kActiveTexture);
      for (gl::GLuint unit = 0; unit < kParticlesBenchUnits; ++unit) {
        f.ActiveTexture(gl::kTexture0 + unit);
        run.textures[unit] = static_cast<gl::GLuint>(f.Integer(gl::kTextureBinding2D));
        run.samplers[unit] = static_cast<gl::GLuint>(f.Integer(gl::kSamplerBinding));
      }
      f.ActiveTexture(static_cast<gl::GLenum>(active));
      for (size_t b = 0; b < raw.bindings.size(); ++b) {
        std::vector<uint8_t> bytes(static_cast<size_t>(raw.sizes[b]));
        const auto bound = static_cast<gl::GLuint>(f.IndexedInteger(gl::kUniformBufferBinding, raw.bindings[b]));
        const gl::GLint start = f.IndexedInteger(gl::kUniformBufferStart, raw.bindings[b]);
        // Reads the block through the copy-read target, so the engine's uniform buffer bindings
        // are left as they are.
        f.BindBuffer(gl::kCopyReadBuffer, bound);
        f.GetBufferSubData(gl::kCopyReadBuffer, start, raw.sizes[b], bytes.data());
        f.BindBuffer(gl::kCopyReadBuffer, 0);
        run.blocks.push_back(std::move(bytes));
      }
      raw.runs.push_back(std::move(run));
      // Example: a run of 3 billboards starting at vertex 0 makes the next run start at 3 x
      // kVertexCount.
      i += n;
      firstVertex += sealengine::CParticleBillboard::kVertexCount * static_cast<int>(n);
    }
    engine->SetCullMode(2);
    engine->EndShaderUse();
    // With no run or no vertex array or buffer captured there is nothing to replay.
    if (!target->End() || raw.runs.empty() || raw.vertexArray == 0 || raw.vertexBuffer == 0)
      return error = "no capture frame", false;
    // One uniform buffer of the plain loop's own per block, filled with the first run's bytes;
    // RawFrame binds these and rewrites them per run.
    for (size_t b = 0; b < raw.bindings.size(); ++b) {
      gl::GLuint made = 0;
      f.GenBuffers(1, &made);
      f.BindBuffer(gl::kUniformBuffer, made);
      f.BufferData(gl::kUniformBuffer, raw.sizes[b], raw.runs.front().blocks[b].data(), gl::kStreamDraw);
      raw.buffers.push_back(made);
    }
    f.BindBuffer(gl::kUniformBuffer, 0);
    return true;
  }

  // The plain GL loop: the engine begins the frame and its target; plain GL
  // calls clear, write the vertices, and per run set what changed and draw;
  // the engine's own bindings and state are put back after.
  bool RawFrame() {
    namespace gl = benchgl;
    const gl::SFunctions& f = raw.gl;
    // If the engine cannot begin, no GL call is made, but End and ReadBack below still run.
    bool ok = engine->BeginFrame() && target->Begin();
    if (ok) {
      // Everything the plain loop changes is saved first and put back at the end, so the view's
      // next frame finds the engine's state as the engine left it.
      gl::SDrawState previous;
      previous.Read(f);
      gl::SBlendState previousBlend;
      previousBlend.Read(f);
      const auto previousProgram = static_cast<gl::GLuint>(f.Integer(gl::kCurrentProgram));
      const auto previousArray = static_cast<gl::GLuint>(f.Integer(gl::kVertexArrayBinding));
      const auto previousBuffer = static_cast<gl::GLuint>(f.Integer(gl::kArrayBufferBinding));
      const gl::GLint previousActive = f.Integer(gl::kActiveTexture);
      gl::GLuint previousTextures[kParticlesBenchUnits], previousSamplers[kParticlesBenchUnits];
      for (gl::GLuint unit = 0; unit < kParticlesBenchUnits; ++unit) {
        f.ActiveTexture(gl::kTexture0 + unit);
        previousTextures[unit] = static_cast<gl::GLuint>(f.Integer(gl::kTextureBinding2D));
        previousSamplers[unit] = static_cast<gl::GLuint>(f.Integer(gl::kSamplerBinding));
      }

      // Clearing depth is masked by the depth write mask, which the view's draw leaves off;
      // without this the depth buffer would not be cleared.
      f.DepthMask(1);
      const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f}, far = 1.0f;
      f.ClearBufferfv(gl::kColor, 0, black);
      f.ClearBufferfv(gl::kDepth, 0, &far);
      raw.state.Apply(f);
      f.UseProgram(raw.program);
      f.BindVertexArray(raw.vertexArray);
      f.BindBuffer(gl::kArrayBuffer, raw.vertexBuffer);
      // All 60,000 vertices go into the same dynamic buffer the view's draws use, at offset 0, in
      // the order the runs were captured in.
      f.BufferSubData(gl::kArrayBuffer, 0, static_cast<gl::GLsizeiptr>(raw.vertices.size()), raw.vertices.data());
      for (size_t b = 0; b < raw.buffers.size(); ++b)
        f.BindBufferBase(gl::kUniformBuffer, raw.bindings[b], raw.buffers[b]);
      const SParticlesBenchRun* last = nullptr;
      for (const SParticlesBenchRun& run : raw.runs) {
        // Blend state is applied for the first run and then only when it differs from the previous
        // run's.
        if (last == nullptr || !(run.blend == last->blend))
          run.blend.Apply(f);
        for (gl::GLuint unit = 0; unit < kParticlesBenchUnits; ++unit) {
          // The first run is compared with the bindings saved from the engine, later runs with the
          // run before, so unchanged units cost no GL calls.
          const bool textureChanged =
              last == nullptr ? run.textures[unit] != previousTextures[unit] : run.textures[unit] != last->textures[unit];
          const bool samplerChanged =
              last == nullptr ? run.samplers[unit] != previousSamplers[unit] : run.samplers[unit] != last->samplers[unit];
          if (textureChanged || samplerChanged)
            f.ActiveTexture(gl::kTexture0 + unit);
          if (textureChanged)
            f.BindTexture(gl::kTexture2D, run.textures[unit]);
          if (samplerChanged)
            f.BindSampler(unit, run.samplers[unit]);
        }
        for (size_t b = 0; b < raw.buffers.size(); ++b)
          if (last == nullptr || run.blocks[b] != last->blocks[b]) {
            f.BindBuffer(gl::kUniformBuffer, raw.buffers[b]);
            f.BufferSubData(gl::kUniformBuffer, 0, raw.sizes[b], run.blocks[b].data());
          }
        f.DrawArrays(gl::kTriangles, run.firstVertex, run.vertexCount);
        last = &run;
      }

      for (size_t b = 0; b < raw.buffers.size(); ++b) {
        const gl::SBlockBinding& e = raw.engineBindings[b];
        // A size of 0 means the engine bound the whole buffer, not a range, so it is restored with
        // BindBufferBase.
        if (e.size > 0)
          f.BindBufferRange(gl::kUniformBuffer, raw.bindings[b], e.buffer, e.start, e.size);
        else
          f.BindBufferBase(gl::kUniformBuffer, raw.bindings[b], e.buffer);
      }
      f.BindBuffer(gl::kUniformBuffer, 0);
      for (gl::GLuint unit = 0; unit < kParticlesBenchUnits; ++unit) {
        f.ActiveTexture(gl::kTexture0 + unit);
        f.BindTexture(gl::kTexture2D, previousTextures[unit]);
        f.BindSampler(unit, previousSamplers[unit]);
      }
      f.ActiveTexture(static_cast<gl::GLenum>(previousActive));
      f.BindVertexArray(previousArray);
      f.BindBuffer(gl::kArrayBuffer, previousBuffer);
      // Program, vertex array, buffers and texture bindings are restored before the saved draw and
      // blend state are applied again.
      f.UseProgram(previousProgram);
      previous.Apply(f);
      previousBlend.Apply(f);
    }
    ok = target->End() && ok;
    return target->ReadBack(readBack.Get()) && ok;
  }
};

SParticlesBench& ParticlesBench() {
  // Built once for the process on first use, with the same instance returned on every later call,
  // so every run of the benchmark shares one engine, view and captured state.
  static SParticlesBench* bench = [] {
    auto* b = new SParticlesBench();
    // One view frame so every loop starts from the same warm state; its
    // picture is the one the plain loop must give.
    if (b->Make()) {
      // This first view frame warms the view and gives the reference picture that every later
      // frame of either way must equal.
      if (!b->ViewFrame())
        b->error = "the first frame failed";
      else
        b->viewPixels = b->Pixels();
    }
    // MakeRaw runs only when set-up succeeded; its own failure leaves its own error, while a
    // failed or differing plain frame sets this one.
    if (b->error.empty() && b->MakeRaw() && (!b->RawFrame() || b->Pixels() != b->viewPixels))
      b->error = "the plain GL frame differs from the view's";
    return b;
  }();
  return *bench;
}

// Each iteration draws one frame each way (the order turns every
// iteration); the reported time is the view's.
void BM_ParticleEffectViewBillboards(benchmark::State& state) {
  SParticlesBench& b = ParticlesBench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  std::array<std::vector<double>, 2> times;
  // RunInTurns fills times[0] with the view's frame times and times[1] with the plain loop's.
  if (!benchturns::RunInTurns<2>(state, {[&] { return b.ViewFrame(); }, [&] { return b.RawFrame(); }}, times))
    return;
  const double viewTotal = benchturns::Sum(times[0]), rawTotal = benchturns::Sum(times[1]);
  // The last frames of both ways still give the same picture.
  if (!b.ViewFrame() || b.Pixels() != b.viewPixels || !b.RawFrame() || b.Pixels() != b.viewPixels) {
    state.SkipWithError("a frame's picture changed");
    return;
  }
  state.SetItemsProcessed(state.iterations() * kParticlesBenchEmitters * kParticlesBenchPerEmitter);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plain_gl_ms"] = rawTotal * 1e3 / iterations;
  state.counters["runs"] = static_cast<double>(b.raw.runs.size());
  // Example: totals of 2.0 ms for the plain loop and 2.5 ms for the view give 0.8, the view being
  // slower; a zero view total gives 0.
  state.counters["vs_plain_gl"] = viewTotal > 0.0 ? rawTotal / viewTotal : 0.0;
}
// With manual time, the time reported per iteration is the one RunInTurns sets.
BENCHMARK(BM_ParticleEffectViewBillboards)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
