// The graphics engine: the frame and its plug-ins, rendering into a surface,
// the state caches, device loss, reset and restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/engine/rendertarget.h"
#include "interfaces/irendertexture.h"
#include "interfaces/itexture.h"
#include "interfaces/ivertexbuffer.h"
#include "interfaces/iviewport.h"
#include "tests/graphics/enginefixture.h"
#include "tests/support/heapcount.h"
#include "tests/support/testsurface.h"

namespace graphtest {
namespace {

using Log = std::vector<std::string>;
using testsupport::CTestSurface;

common::CInterfacePtr<CTestSurface> NewSurface(int width, int height, int pitch = 0) {
  return common::CInterfacePtr<CTestSurface>(new CTestSurface(width, height, pitch), common::AdoptRef);
}

// ---------------------------------------------------------------------------
// Rendering into a surface

TEST_F(EngineTest, PluginClearReachesTheSurfaceAtAnySizeAndSampleCount) {
  CRecordingPlugin plugin("clear", m_log);
  plugin.onDraw = [this] { EXPECT_TRUE(Engine().Clear(0x80FF0000)); };
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  const struct {
    int width, height, pitch, antiAlias;
  } cases[] = {{kWidth, kHeight, 0, 0}, {7, 5, 48, 0}, {33, 17, 0, 2}, {16, 16, 0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " aa " << c.antiAlias);
    m_option.value = c.antiAlias;
    auto surface = NewSurface(c.width, c.height, c.pitch);
    ASSERT_TRUE(Engine().RenderToSurface(surface.Get()));
    EXPECT_TRUE(surface->IsUniform(255, 0, 0, 128));
    if (c.pitch > c.width * 4) {  // bytes between rows stay untouched
      EXPECT_EQ(surface->Bytes()[static_cast<size_t>(c.width) * 4], 0);
    }
  }
  ExpectNoGLErrors();
}

TEST_F(EngineTest, RenderToSurfaceRunsPrepareAndDrawAndNothingElse) {
  CRecordingPlugin plugin("p", m_log);
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  auto surface = NewSurface(4, 4);
  surface->SetPixel(0, 0, 9, 9, 9, 9);
  ASSERT_TRUE(Engine().RenderToSurface(surface.Get()));
  EXPECT_EQ(m_log, (Log{"p.Prepare", "p.Draw"}));
  // Nothing drawn: the target's clear to transparent black is read back.
  EXPECT_TRUE(surface->IsUniform(0, 0, 0, 0));

  plugin.drawResult = false;
  EXPECT_FALSE(Engine().RenderToSurface(surface.Get()));
  plugin.drawResult = true;
  plugin.prepareResult = false;
  EXPECT_FALSE(Engine().RenderToSurface(surface.Get()));
  // The frames share one target, which stays for the next capture (with its
  // viewport); a failed frame leaves nothing else behind.
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().renderTargets.Size(), 1u);
  EXPECT_EQ(Engine().Registry().viewports.Size(), 1u);
}

// A screenshot reads the frame a few rows at a time straight from the
// capture target: the rows and rectangles asked for hold the drawn picture,
// one outside the frame is refused, and no copy of the frame's size is made
// (a game that saves a screenshot holds none for the rest of its run).
// What the caller answers is the answer; a frame that fails to draw hands
// out nothing.
TEST_F(EngineTest, ScreenshotsReadRowsWithoutACopyOfTheFrame) {
  CRecordingPlugin plugin("clear", m_log);
  plugin.onDraw = [this] { EXPECT_TRUE(Engine().Clear(0x80FF0000)); };
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  constexpr int kShotWidth = 1280, kShotHeight = 720, kBand = 17;
  int calls = 0;
  const auto uniform = [&](const IGraphEngine::PixelReader& read) {
    ++calls;
    std::vector<uint8_t> rows(size_t{kShotWidth} * kBand * 4);
    for (int top = 0; top < kShotHeight; top += kBand) {
      const int count = std::min(kBand, kShotHeight - top);
      if (!read(0, top, kShotWidth, count, rows.data()))
        return false;
      for (size_t at = 0; at < size_t{kShotWidth} * size_t(count) * 4; at += 4)
        if (rows[at] != 255 || rows[at + 1] != 0 || rows[at + 2] != 0 || rows[at + 3] != 128) {
          ADD_FAILURE() << "row " << top << " byte " << at;
          return false;
        }
    }
    uint8_t corner[2 * 3 * 4] = {};
    EXPECT_TRUE(read(kShotWidth - 3, kShotHeight - 2, 3, 2, corner));
    EXPECT_EQ(std::vector<uint8_t>(corner, corner + 4), (std::vector<uint8_t>{255, 0, 0, 128}));
    EXPECT_FALSE(read(kShotWidth - 2, 0, 3, 1, corner));
    EXPECT_FALSE(read(0, kShotHeight, 1, 1, corner));
    EXPECT_FALSE(read(0, 0, 0, 1, corner));
    return true;
  };
  ASSERT_TRUE(Engine().RenderToPixels(kShotWidth, kShotHeight, uniform));
  int64_t peak = 0, stayed = 0;
  {
    testsupport::CHeapCount heap;
    ASSERT_TRUE(Engine().RenderToPixels(kShotWidth, kShotHeight, uniform));
    peak = heap.PeakBytes();
    stayed = heap.LiveBytes();
  }
  if (testsupport::CanCountHeap()) {
    constexpr int64_t kFrameBytes = int64_t{kShotWidth} * kShotHeight * 4;
    EXPECT_LT(peak, kFrameBytes / 8);
    EXPECT_LT(stayed, kFrameBytes / 8);
  }
  EXPECT_EQ(calls, 2);

  EXPECT_FALSE(
      Engine().RenderToPixels(kShotWidth, kShotHeight, [](const IGraphEngine::PixelReader&) { return false; }));
  plugin.drawResult = false;
  EXPECT_FALSE(Engine().RenderToPixels(kShotWidth, kShotHeight, uniform));
  EXPECT_EQ(calls, 2);
  ExpectNoGLErrors();
}

TEST_F(EngineTest, PurgingRenderTargetsDropsOnlyTheReleasedTargets) {
  auto kept = common::AdoptInterface(Engine().CreateRenderTexture());
  ASSERT_TRUE(kept->Create(kWidth, kHeight, 1, 1, 0, true));
  IRenderTexture* dropped = Engine().CreateRenderTexture();
  ASSERT_TRUE(dropped->Create(kWidth, kHeight, 1, 1, 0, true));
  ITexture* texture = Engine().CreateTexture();
  dropped->Release();
  texture->Release();
  ASSERT_EQ(Engine().Registry().renderTargets.Size(), 2u);
  ASSERT_EQ(Engine().Registry().textures.Size(), 1u);

  Engine().PurgeRenderTargets();
  EXPECT_EQ(Engine().Registry().renderTargets.Size(), 1u);
  EXPECT_EQ(Engine().Registry().renderTargets.Objects().front(), kept.Get());
  // The other kinds wait for the whole purge.
  EXPECT_EQ(Engine().Registry().textures.Size(), 1u);
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().textures.Size(), 0u);
  ExpectNoGLErrors();
}

// A game that captures the screen every frame or at every save: the first
// capture makes the target, its depth buffer and the copy it is read back
// through, and later captures of that size make nothing more (buffers of
// the screen's size made and dropped on every call were never given back
// to the system).  A capture of another size, at another anti-alias level
// or after a reset makes its buffers anew, and every capture shows its own
// frame, never one an earlier capture left in the kept target.
TEST_F(EngineTest, CapturesOfOneSizeShareTheirBuffers) {
  uint8_t red = 0;
  CRecordingPlugin plugin("clear", m_log);
  plugin.onDraw = [&] { EXPECT_TRUE(Engine().Clear(0xFF000000u | (uint32_t{red} << 16) | 0x40)); };
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  const auto storage = [this] { return Stats().textureStorage; };
  // Captures `count` frames of a size, each of its own red; the storage
  // they made.
  const auto capture = [&](int width, int height, int count) {
    const uint64_t before = storage();
    for (int i = 0; i < count; ++i) {
      ++red;
      auto surface = NewSurface(width, height);
      EXPECT_TRUE(Engine().RenderToSurface(surface.Get()));
      EXPECT_TRUE(surface->IsUniform(red, 0, 0x40, 255)) << width << "x" << height << " capture " << i;
    }
    return storage() - before;
  };

  const uint64_t first = capture(kWidth, kHeight, 1);
  EXPECT_EQ(first, 3u);  // the target, its depth buffer and its read-back copy
  EXPECT_EQ(capture(kWidth, kHeight, 50), 0u);
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().renderTargets.Size(), 1u);

  const struct {
    const char* change;
    int width, height;
    std::function<void()> apply;
  } changes[] = {
      {"another size", 16, 8, [] {}},
      {"back to the first size", kWidth, kHeight, [] {}},
      {"anti-aliasing", kWidth, kHeight, [this] { m_option.value = 2; }},
      {"a reset", kWidth, kHeight,
       [this] {
         ASSERT_TRUE(Engine().ResetDeviceObjects());
         ASSERT_TRUE(Engine().RestoreDeviceObjects());
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.change);
    change.apply();
    EXPECT_GT(capture(change.width, change.height, 1), 0u);
    EXPECT_EQ(capture(change.width, change.height, 5), 0u);
    // The target of the size before is gone, not kept beside the new one.
    Engine().PurgeResources();
    EXPECT_EQ(Engine().Registry().renderTargets.Size(), 1u);
  }
  ExpectNoGLErrors();
}

// ---------------------------------------------------------------------------
// Plug-ins

TEST_F(EngineTest, PluginsRunInOrderOnceEachAndStopAtTheFirstFailure) {
  CRecordingPlugin a("a", m_log), b("b", m_log), c("c", m_log);
  EXPECT_TRUE(Engine().AddPlugin(&a));
  EXPECT_TRUE(Engine().AddPlugin(&b));
  EXPECT_FALSE(Engine().AddPlugin(&a));  // a duplicate is refused
  EXPECT_TRUE(Engine().AddPlugin(&c));
  ASSERT_TRUE(Engine().PrepareFrame());
  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(Engine().DrawPlugins());
  EXPECT_EQ(m_log, (Log{"a.Prepare", "b.Prepare", "c.Prepare", "a.Draw", "b.Draw", "c.Draw"}));

  m_log.clear();
  b.prepareResult = false;
  b.drawResult = false;
  EXPECT_FALSE(Engine().PrepareFrame());
  EXPECT_FALSE(Engine().DrawPlugins());
  EXPECT_EQ(m_log, (Log{"a.Prepare", "b.Prepare", "a.Draw", "b.Draw"}));

  m_log.clear();
  EXPECT_FALSE(Engine().RemovePlugin(nullptr));
  EXPECT_TRUE(Engine().RemovePlugin(&b));  // the middle one: the others keep their order
  EXPECT_FALSE(Engine().RemovePlugin(&b));
  ASSERT_TRUE(Engine().DrawPlugins());
  EXPECT_EQ(m_log, (Log{"a.Draw", "c.Draw"}));
}

TEST_F(EngineTest, PluginsMayRemoveThemselvesWhileCalled) {
  CRecordingPlugin a("a", m_log), b("b", m_log), c("c", m_log);
  for (auto* plugin : {&a, &b, &c})
    ASSERT_TRUE(Engine().AddPlugin(plugin));
  a.onDetach = [&] { Engine().RemovePlugin(&a); };
  b.onDraw = [&] { Engine().RemovePlugin(&b); };
  Engine().DetachPlugins();
  EXPECT_EQ(m_log, (Log{"a.Detach", "b.Detach", "c.Detach"}));
  m_log.clear();
  ASSERT_TRUE(Engine().DrawPlugins());
  ASSERT_TRUE(Engine().DrawPlugins());
  EXPECT_EQ(m_log, (Log{"b.Draw", "c.Draw", "c.Draw"}));

  m_log.clear();
  c.active = false;
  EXPECT_FALSE(Engine().HasActivePlugin());
  Engine().ClearPlugins();  // no plug-in hears of it
  EXPECT_FALSE(Engine().HasActivePlugin());
  EXPECT_EQ(m_log, (Log{"c.IsActive"}));
}

// ---------------------------------------------------------------------------
// State caches

TEST_F(EngineTest, RepeatedSettersSendNothing) {
  ASSERT_TRUE(Engine().BeginFrame());
  common::CInterfacePtr<IRenderTexture> target(Engine().CreateRenderTexture(), common::AdoptRef);
  ASSERT_TRUE(target->Create(8, 8, 0, 1, 0, false));
  const struct {
    const char* name;
    std::function<bool()> set;
  } setters[] = {
      {"blend mode", [&] { return Engine().SetBlendMode(3); }},
      {"colour write", [&] { return Engine().SetColorWrite(false); }},
      {"blend mode 0 with writes on", [&] { return Engine().SetColorWrite(true) && Engine().SetBlendMode(0); }},
      {"z test", [&] { return Engine().SetZTest(true); }},
      {"z write", [&] { return Engine().SetZWrite(true); }},
      {"texture and sampler", [&] { return target->Bind(2, 4, 0, true); }},
      {"unbind stage", [&] { return target->Unbind(2); }},
  };
  for (const auto& setter : setters) {
    SCOPED_TRACE(setter.name);
    ASSERT_TRUE(setter.set());
    const platform::gfx::SStats before = Stats();
    ASSERT_TRUE(setter.set());
    EXPECT_EQ(Stats().commands, before.commands);
    EXPECT_EQ(Stats().glCalls, before.glCalls);
  }
  // A new frame forgets what was bound: the same blend mode is sent again,
  // and the depth state after the back buffer is bound again.
  ASSERT_TRUE(Engine().SetBlendMode(2));
  ASSERT_TRUE(Engine().BeginFrame());
  const uint64_t commands = Stats().commands;
  ASSERT_TRUE(Engine().SetBlendMode(2));
  EXPECT_EQ(Stats().commands, commands + 1);
  ExpectNoGLErrors();
}

TEST_F(EngineTest, StateSettersRefuseWhatDoesNotExist) {
  EXPECT_FALSE(Engine().SetBlendMode(7));
  EXPECT_FALSE(Engine().SetBlendMode(-1));
  EXPECT_FALSE(Engine().SetCullMode(3));
  EXPECT_TRUE(Engine().SetCullMode(2));
  EXPECT_TRUE(Engine().Holder().SetTexture(7, nullptr));
  EXPECT_FALSE(Engine().Holder().SetTexture(8, nullptr));
  EXPECT_FALSE(Engine().Samplers().Bind(0, 5, 0, false, Engine().Holder().GetContext()));
  Engine().ReleaseDeviceObjects();
  EXPECT_FALSE(Engine().HasDevice());
  EXPECT_FALSE(Engine().Clear(0));
  EXPECT_FALSE(Engine().SetZTest(true));
  EXPECT_FALSE(Engine().BeginFrame());
  EXPECT_FALSE(Engine().Present());
}

TEST_F(EngineTest, SpriteDrawPicksTheBlendModeFromTheDrawMode) {
  const struct {
    int drawMode;
    bool sourceAlpha;
    uint32_t multiply;
    bool clipper;
    bool result;
    int blend;  // the mode that SetBlendMode then finds already set
  } cases[] = {
      {0, false, 0xFFFFFFFF, false, true, 0},   {0, false, 0xFEFFFFFF, false, true, 1},
      {0, true, 0xFFFFFFFF, false, true, 1},    {0, false, 0xFFFFFFFF, true, true, 1},
      {1, false, 0xFFFFFFFF, false, true, 2},   {1, true, 0xFFFFFFFF, false, true, 3},
      {2, false, 0xFFFFFFFF, false, true, 5},   {3, false, 0xFFFFFFFF, false, true, 4},
      {4, false, 0xFFFFFFFF, false, false, -1},
  };
  ASSERT_TRUE(Engine().BeginFrame());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "draw mode " << c.drawMode);
    EXPECT_EQ(Engine().SetupSpriteDraw(0, true, c.drawMode, c.sourceAlpha, c.multiply, 0, false, false, c.clipper, 0, 0,
                                       0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0),
              c.result);
    if (c.blend < 0)
      continue;
    const uint64_t commands = Stats().commands;
    ASSERT_TRUE(Engine().SetBlendMode(c.blend));
    EXPECT_EQ(Stats().commands, commands) << "blend mode " << c.blend << " was not the one set";
  }
}

TEST_F(EngineTest, AntiAliasLevelAndCapabilities) {
  const std::pair<int, int> levels[] = {{0, 0}, {1, 1}, {4, 4}, {5, 0}, {-1, 0}};
  for (const auto& [option, level] : levels) {
    m_option.value = option;
    EXPECT_EQ(Engine().GetAntiAliasLevel(), level) << option;
  }
  EXPECT_EQ(Engine().GetMaxAnisotropy(), 16);
  EXPECT_TRUE(Engine().IsRenderTargetFormatSupported(3));
  // The filter passes make the shader system on first use; the bicubic pass
  // scales to the back buffer from the source size given last.
  EXPECT_TRUE(Engine().SetupBicubic(0, 0, 64, 32));
  EXPECT_FALSE(Engine().SetupBicubic(0, 0, 0, 32));
  EXPECT_TRUE(Engine().EndShaderUse());
}

// ---------------------------------------------------------------------------
// Render targets and viewports

TEST_F(EngineTest, RenderTargetBeginEndAndReadBack) {
  common::CInterfacePtr<IRenderTexture> target(Engine().CreateRenderTexture(), common::AdoptRef);
  EXPECT_FALSE(target->Create(8, 8, 0, 5, 0, false));  // no such format kind
  EXPECT_FALSE(target->Begin());
  const int bytes = Engine().GetResourceBytes();
  ASSERT_TRUE(target->Create(8, 4, 0, 1, 3, false));
  EXPECT_EQ(Engine().GetResourceBytes() - bytes, 8 * 4 * 4 * 4);
  EXPECT_FALSE(target->End());
  ASSERT_TRUE(Engine().BeginFrame());
  auto* backBuffer = Engine().Holder().GetCurrentTarget();
  ASSERT_TRUE(target->Begin());
  EXPECT_FALSE(target->Begin());
  EXPECT_NE(Engine().Holder().GetCurrentTarget(), backBuffer);
  ASSERT_TRUE(Engine().Clear(0xFF102030));
  ASSERT_TRUE(target->End());
  EXPECT_EQ(Engine().Holder().GetCurrentTarget(), backBuffer);  // the back buffer is the output again
  auto narrow = NewSurface(7, 4);
  EXPECT_FALSE(target->ReadBack(narrow.Get()));
  EXPECT_TRUE(narrow->IsUniform(0, 0, 0, 0));
  auto surface = NewSurface(8, 4);
  ASSERT_TRUE(target->ReadBack(surface.Get()));
  EXPECT_TRUE(surface->IsUniform(0x10, 0x20, 0x30, 0xFF));
  ExpectNoGLErrors();
}

TEST_F(EngineTest, MultisampleRequestsAreClampedToTheDevice) {
  const int most = Device()->MaxSamples();
  common::CInterfacePtr<IRenderTexture> target(Engine().CreateRenderTexture(), common::AdoptRef);
  auto* concrete = static_cast<graphengined3d11::CRenderTarget*>(target.Get());
  ASSERT_TRUE(target->Create(8, 8, 0, 1, 4, false));  // 16 samples asked for
  EXPECT_EQ(concrete->GetSampleCount(), std::min(16, most));
  ASSERT_TRUE(target->Create(8, 8, 0, 1, 0, false));
  EXPECT_EQ(concrete->GetSampleCount(), 1);
  EXPECT_FALSE(concrete->IsMultisampled());
}

TEST_F(EngineTest, ViewportApplyAndRestore) {
  common::CInterfacePtr<IViewport> viewport(Engine().CreateViewport(), common::AdoptRef);
  viewport->Set(1, 2, 30, 40, 0.25f, 0.75f);
  EXPECT_EQ(viewport->GetWidth(), 30);
  EXPECT_FLOAT_EQ(viewport->GetMaxDepth(), 0.75f);
  EXPECT_TRUE(viewport->Restore());  // not applied: nothing happens
  ASSERT_TRUE(viewport->Apply());
  EXPECT_FALSE(viewport->Apply());
  platform::gfx::SViewport inForce;
  ASSERT_TRUE(Engine().Holder().GetContext()->RSGetViewports(inForce));
  EXPECT_FLOAT_EQ(inForce.top, 2);
  ASSERT_TRUE(viewport->Restore());
  ASSERT_TRUE(Engine().Holder().GetContext()->RSGetViewports(inForce));
  EXPECT_FLOAT_EQ(inForce.width, static_cast<float>(kWidth));
}

TEST_F(EngineTest, PurgeDropsWhatOnlyTheEngineHolds) {
  common::CInterfacePtr<IViewport> kept(Engine().CreateViewport(), common::AdoptRef);
  IViewport* dropped = Engine().CreateViewport();
  IViewport* retaken = Engine().CreateViewport();
  dropped->Release();
  retaken->Release();
  retaken->AddRef();                                    // taken again after entering the release set
  EXPECT_EQ(Engine().Registry().viewports.Size(), 3u);  // nothing happens before the purge
  ASSERT_TRUE(Engine().PrepareFrame());
  EXPECT_EQ(Engine().Registry().viewports.Size(), 2u);
  retaken->Release();
  Engine().PurgeResources();
  EXPECT_EQ(Engine().Registry().viewports.Size(), 1u);
}

TEST_F(EngineTest, TransformedSpritesCopyATargetInPixelCoordinates) {
  // A red target, copied over the left half of the view by a plug-in.
  common::CInterfacePtr<IRenderTexture> red(Engine().CreateRenderTexture(), common::AdoptRef);
  ASSERT_TRUE(red->Create(4, 4, 0, 1, 0, false));
  ASSERT_TRUE(Engine().BeginFrame());
  ASSERT_TRUE(red->Begin());
  ASSERT_TRUE(Engine().Clear(0xFFFF0000));
  ASSERT_TRUE(red->End());
  struct SVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
  };
  const float half = kWidth / 2.0f;
  const SVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                           {half, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                           {0, kHeight, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                           {half, kHeight, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
  const int32_t codes[] = {0, 4, 6};
  common::CInterfacePtr<IVertexBuffer> vertices(Engine().CreateVertexBuffer(), common::AdoptRef);
  ASSERT_TRUE(vertices->CreateStatic(4, codes, 3, quad));
  CRecordingPlugin plugin("copy", m_log);
  plugin.onDraw = [&] {
    EXPECT_TRUE(Engine().SetupTransformedSpriteDraw(true, false, false, false, false, 0xFFFFFFFF));
    EXPECT_TRUE(Engine().SetCullMode(0));
    EXPECT_TRUE(red->Bind(0, 0, 0, true));
    EXPECT_TRUE(vertices->Bind());
    EXPECT_TRUE(vertices->DrawStrip());
  };
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  auto surface = NewSurface(kWidth, kHeight);
  ASSERT_TRUE(Engine().RenderToSurface(surface.Get()));
  EXPECT_EQ(surface->Pixel(0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(surface->Pixel(kWidth / 2 - 1, kHeight - 1), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(surface->Pixel(kWidth / 2, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  ExpectNoGLErrors();
}

// ---------------------------------------------------------------------------
// Device loss

TEST_F(EngineTest, RaisedLostFlagLeadsToResetAndRestore) {
  CRecordingPlugin plugin("clear", m_log);
  plugin.onDraw = [this] { Engine().Clear(0xFF00FF00); };
  ASSERT_TRUE(Engine().AddPlugin(&plugin));
  common::CInterfacePtr<IRenderTexture> target(Engine().CreateRenderTexture(), common::AdoptRef);
  ASSERT_TRUE(target->Create(16, 8, 7, 2, 1, true));
  auto before = NewSurface(kWidth, kHeight);
  ASSERT_TRUE(Engine().RenderToSurface(before.Get()));

  ASSERT_TRUE(Engine().Present());
  EXPECT_FALSE(Engine().NeedsRestore());
  Device()->SimulateDeviceReset();
  ASSERT_TRUE(Engine().Present());  // the loss is recorded, not reported
  ASSERT_TRUE(Engine().NeedsRestore());
  ASSERT_TRUE(Engine().ResetDeviceObjects());
  EXPECT_FALSE(Engine().HasDevice());
  EXPECT_FALSE(target->IsCreated());
  ASSERT_TRUE(Engine().RestoreDeviceObjects());
  EXPECT_FALSE(Engine().NeedsRestore());

  auto* concrete = static_cast<graphengined3d11::CRenderTarget*>(target.Get());
  EXPECT_TRUE(target->IsCreated());
  EXPECT_EQ(target->GetWidth(), 16);
  EXPECT_EQ(concrete->GetFormatKind(), 2);
  EXPECT_EQ(concrete->GetAntiAliasLevel(), 1);
  auto after = NewSurface(kWidth, kHeight);
  ASSERT_TRUE(Engine().RenderToSurface(after.Get()));
  EXPECT_EQ(after->Bytes(), before->Bytes());
  EXPECT_TRUE(after->IsUniform(0, 255, 0, 255));
  ExpectNoGLErrors();
}

TEST_F(EngineTest, WithoutAWindowNoDeviceIsMadeAndRestoreHasNothingToDo) {
  MakeEngine(0);
  EXPECT_FALSE(Engine().Initialize());
  EXPECT_FALSE(Engine().NeedsRestore());
  EXPECT_TRUE(Engine().RestoreDeviceObjects());
  EXPECT_FALSE(Engine().HasDevice());
  common::CInterfacePtr<IRenderTexture> target(Engine().CreateRenderTexture(), common::AdoptRef);
  EXPECT_FALSE(target->Create(4, 4, 0, 1, 0, false));
}

// A start that fails (an empty back buffer, one beyond the texture size
// limit) leaves no device; the next start begins from nothing and works.
TEST_F(EngineTest, AFailedStartLeavesNoDeviceAndTheNextStartsAfresh) {
  MakeEngine();
  const struct {
    int width, height;
  } failing[] = {{0, 0}, {1 << 20, 16}};
  for (const auto& size : failing) {
    ASSERT_TRUE(Engine().SetBackBufferSize(size.width, size.height));
    EXPECT_FALSE(Engine().Initialize()) << size.width << " x " << size.height;
    EXPECT_FALSE(Engine().HasDevice()) << size.width << " x " << size.height;
  }
  ASSERT_TRUE(Engine().SetBackBufferSize(kWidth, kHeight));
  ASSERT_TRUE(Engine().Initialize());
  EXPECT_TRUE(Engine().HasDevice());
  auto surface = NewSurface(kWidth, kHeight);
  EXPECT_TRUE(Engine().RenderToSurface(surface.Get()));
  ExpectNoGLErrors();
}

TEST_F(EngineTest, ResourcesOutlivingTheEngineStayHarmless) {
  common::CInterfacePtr<IRenderTexture> target(Engine().CreateRenderTexture(), common::AdoptRef);
  ASSERT_TRUE(target->Create(4, 4, 0, 1, 0, false));
  common::CInterfacePtr<IViewport> viewport(Engine().CreateViewport(), common::AdoptRef);
  m_engine.Release();
  EXPECT_FALSE(target->IsCreated());
  EXPECT_FALSE(target->Create(4, 4, 0, 1, 0, false));
  EXPECT_FALSE(viewport->Apply());
}

}  // namespace
}  // namespace graphtest
