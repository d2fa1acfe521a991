// The main view: fitting, the order of a frame's engine calls, failures and
// coordinate mappings, against the recording graphics engine.
#include "system/mainwindow/mainview.h"

#include <gtest/gtest.h>

#include <cstring>

#include "graphics/sprites/spriteengine.h"
#include "platform/clock.h"
#include "system/mainwindow/graphenginefactory.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace mainwindow {
namespace {

using Calls = std::vector<std::string>;
using testsupport::CRecordingGraphEngine;

// The four corners the last blit-quad fill wrote.
std::vector<SBlitVertex> Quad(const CRecordingGraphEngine& engine) {
  // The recorded bytes are cut into whole SBlitVertex records and copied with memcpy, so the byte
  // buffer is never read through a struct pointer; an empty recording gives an empty quad.
  std::vector<SBlitVertex> quad(engine.lastVertices.size() / sizeof(SBlitVertex));
  if (!quad.empty())
    std::memcpy(quad.data(), engine.lastVertices.data(), quad.size() * sizeof(SBlitVertex));
  return quad;
}

// The calls of setting a frame up: the quad, after the target when scaled.
const Calls kQuadSetup{"CreateVertexBuffer", "VertexBuffer.CreateDynamic 4 0,4,6", "VertexBuffer.Lock",
                       "VertexBuffer.Unlock"};
// The first list is taken by value so calls can be nested, as in Join(Join(a, b), c).
Calls Join(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FrameFitTest, FitsTheRenderSizeIntoTheClientArea) {
  const struct {
    SSize client;
    SSize texture;
    SSize fitted;
    SPoint origin;
    bool scaled;
  } cases[] = {
      {{1280, 720}, {2048, 1024}, {1280, 720}, {0, 0}, false},
      {{1920, 1080}, {2048, 1024}, {1920, 1080}, {0, 0}, true},
      {{1000, 1000}, {2048, 1024}, {1000, 562}, {0, 219}, true},
      {{2000, 720}, {2048, 1024}, {1280, 720}, {360, 0}, true},
      {{640, 360}, {2048, 1024}, {640, 360}, {0, 0}, true},
  };
  for (const auto& c : cases) {
    // A 1000x1000 client fits the 1280x720 picture by width: 720 * 1000 / 1280 = 562 rows, centred
    // at (1000 - 562) / 2 = 219. The texture has the power of two at or above each side,
    // 2048x1024, so u = 1280 / 2048 = 0.625 and v = 720 / 1024 = 0.703125 for every client. A
    // 2000x720 client is bound by height and centred at (2000 - 1280) / 2 = 360; even a smaller
    // client counts as scaled, and only equal sizes do not.
    const SFrameFit fit = ComputeFrameFit({1280, 720}, c.client);
    SCOPED_TRACE(std::to_string(c.client.width) + "x" + std::to_string(c.client.height));
    EXPECT_EQ(fit.texture, c.texture);
    EXPECT_EQ(fit.fitted, c.fitted);
    EXPECT_EQ(fit.origin, c.origin);
    EXPECT_EQ(fit.scaled, c.scaled);
    EXPECT_FLOAT_EQ(fit.u, 0.625f);
    EXPECT_FLOAT_EQ(fit.v, 0.703125f);
  }
}

TEST(FrameFitTest, PowerOfTwoSides) {
  // Values up to 1 give 1, so zero and negatives never give a zero-sized side; exact powers of two
  // stay as they are.
  const std::pair<int, int> cases[] = {{-5, 1}, {0, 1},      {1, 1},       {2, 2},
                                       {3, 4},  {720, 1024}, {1024, 1024}, {1025, 2048}};
  for (const auto& [value, expected] : cases)
    EXPECT_EQ(RoundUpToPowerOfTwo(value), expected) << value;
}

class MainViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The factory keeps a raw pointer to the engine it builds so tests can read its recorded
    // calls; the pointer stays null until the view asks for an engine.
    SetGraphEngineFactory([this](const SGraphEngineCreate& create) {
      m_engine = new CRecordingGraphEngine(create);
      return m_engine;
    });
    m_view.SetRenderSize({1280, 720});
  }
  void TearDown() override { SetGraphEngineFactory(nullptr); }

  // Creates the engine as the first component asking for it would.
  CRecordingGraphEngine& Engine() {
    // The view creates the engine through the factory; the return value is not kept here.
    m_view.GetGraphEngine(0, false);
    return *m_engine;
  }
  // The calls since the last time this was asked.
  Calls Take() {
    // A moved-from vector is left in an unspecified state, so it is cleared to start the next
    // recording empty.
    Calls calls = std::move(m_engine->calls);
    m_engine->calls.clear();
    return calls;
  }

  // A manual clock starting at 1000 ms is installed for every test; the pacing test reads how far
  // each frame moves it.
  platform::CManualClock m_clock{1000};
  platform::CScopedClock m_scopedClock{m_clock};
  CMainView m_view;
  CRecordingGraphEngine* m_engine = nullptr;
};

TEST_F(MainViewTest, SameSizesDrawDirectlyWithoutATarget) {
  m_view.SetClientSize({1280, 720});
  Engine();
  Take();
  // The first frame initialises the engine and builds the quad; equal client and render sizes need
  // no render target.
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  const Calls frame{"PrepareFrame", "ResetRenderStates", "BeginFrame", "DrawPlugins", "EndFrame", "Present"};
  EXPECT_EQ(Take(), Join(Join({"Initialize"}, kQuadSetup), frame));
  // A steady window sets nothing up again.
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  EXPECT_EQ(Take(), frame);
}

TEST_F(MainViewTest, ScaledFrameDrawsIntoTheTargetThenBlitsWithTheFilteredPass) {
  m_view.SetClientSize({1920, 1080});
  Engine();
  Take();
  // The anti-alias level set here appears as the last number of the target's creation.
  m_engine->antiAliasLevel = 2;
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  // A 2048x1024 target, the power-of-two sides above 1280x720, with a viewport that limits drawing
  // to its 1280x720 corner.
  const Calls setup{"Initialize", "CreateRenderTexture", "RenderTexture.Create 2048x1024 1 2", "CreateViewport",
                    "Viewport.Set 0,0 1280x720"};
  const Calls frame{"PrepareFrame",
                    "ResetRenderStates",
                    "Clear 0",
                    "BeginFrame",
                    "RenderTexture.Begin",
                    "Viewport.Apply",
                    "DrawPlugins",
                    "Viewport.Restore",
                    "RenderTexture.End",
                    "SetupBicubic 1920x1080 2048x1024",
                    "SetZTest 0",
                    "SetZWrite 0",
                    "SetCullMode 0",
                    "RenderTexture.Bind 0 0 1",
                    "VertexBuffer.Bind",
                    "VertexBuffer.DrawStrip",
                    "EndShaderUse",
                    "EndFrame",
                    "Present"};
  EXPECT_EQ(Take(), Join(Join(setup, kQuadSetup), frame));
  const std::vector<SBlitVertex> quad = Quad(*m_engine);
  ASSERT_EQ(quad.size(), 4u);
  const SBlitVertex& bottomRight = quad[3];
  // The bottom-right corner reaches the full 1920x1080 client but samples the texture only up to
  // the drawn part, 1280/2048 and 720/1024.
  EXPECT_FLOAT_EQ(bottomRight.x, 1920);
  EXPECT_FLOAT_EQ(bottomRight.y, 1080);
  EXPECT_FLOAT_EQ(bottomRight.u, 0.625f);
  EXPECT_FLOAT_EQ(bottomRight.v, 0.703125f);
  EXPECT_EQ(bottomRight.color, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(bottomRight.rhw, 1.0f);
  EXPECT_FLOAT_EQ(quad[1].v, 0.0f);
  EXPECT_FLOAT_EQ(quad[2].u, 0.0f);
}

TEST_F(MainViewTest, PlainPassFiltersLinearlyAndStandsInForAMissingFilteredPass) {
  m_view.SetClientSize({1000, 1000});
  Engine();
  // Filter 0 takes the plain pass: a transformed sprite draw in place of the bicubic setup, and
  // the target is bound with second argument 1 where the bicubic pass gives 0.
  ASSERT_TRUE(m_view.Draw(0, 0, false));
  Calls calls = Take();
  const Calls plainTail{"SetupTransformedSpriteDraw 10001 4294967295",
                        "SetZTest 0",
                        "SetZWrite 0",
                        "SetCullMode 0",
                        "RenderTexture.Bind 0 1 1",
                        "VertexBuffer.Bind",
                        "VertexBuffer.DrawStrip",
                        "EndFrame",
                        "Present"};
  ASSERT_GE(calls.size(), plainTail.size());
  EXPECT_EQ(Calls(calls.end() - static_cast<std::ptrdiff_t>(plainTail.size()), calls.end()), plainTail);
  const std::vector<SBlitVertex> quad = Quad(*m_engine);
  ASSERT_EQ(quad.size(), 4u);
  EXPECT_FLOAT_EQ(quad[0].x, 0);
  EXPECT_FLOAT_EQ(quad[0].y, 219);
  // The picture sits at the fitted origin and height, rows 219 to 781.
  EXPECT_FLOAT_EQ(quad[3].y, 219 + 562);

  // With the bicubic setup failing, asking for the filter again ends in the same plain tail as
  // filter 0.
  m_engine->failing.insert("SetupBicubic");
  ASSERT_TRUE(m_view.Draw(0, 1, false));  // the filter changed: set up again
  calls = Take();
  ASSERT_GE(calls.size(), plainTail.size());
  EXPECT_EQ(Calls(calls.end() - static_cast<std::ptrdiff_t>(plainTail.size()), calls.end()), plainTail);
}

TEST_F(MainViewTest, FailedPluginDrawStillPresentsAndReportsFailure) {
  m_view.SetClientSize({1280, 720});
  Engine().failing.insert("DrawPlugins");
  // The frame is still ended and presented after the plugins fail; only the return value reports
  // the failure.
  EXPECT_FALSE(m_view.Draw(0, 1, false));
  const Calls calls = Take();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(Calls(calls.end() - 3, calls.end()), (Calls{"DrawPlugins", "EndFrame", "Present"}));

  // When scaled, the viewport and target are still closed in order after the failure and the blit
  // is skipped.
  m_view.SetClientSize({1920, 1080});
  EXPECT_FALSE(m_view.Draw(0, 1, false));
  const Calls scaled = Take();
  ASSERT_GE(scaled.size(), 5u);
  EXPECT_EQ(Calls(scaled.end() - 5, scaled.end()),
            (Calls{"DrawPlugins", "Viewport.Restore", "RenderTexture.End", "EndFrame", "Present"}));
}

TEST_F(MainViewTest, FailedBeginFrameEndsTheFrameUnpresented) {
  m_view.SetClientSize({1280, 720});
  Engine().failing.insert("BeginFrame");
  EXPECT_FALSE(m_view.Draw(0, 1, false));
  const Calls calls = Take();
  // A failed BeginFrame is the last call: neither EndFrame nor Present follows.
  EXPECT_EQ(calls.back(), "BeginFrame");
}

TEST_F(MainViewTest, NothingIsDrawnForAnEmptyRenderSizeOrWhileSuspended) {
  m_view.SetClientSize({1280, 720});
  Engine();
  Take();
  // A zero width skips the frame but still hands the size to the engine; a suspended view also
  // only passes its size on, and both draws report success.
  m_view.SetRenderSize({0, 720});
  EXPECT_TRUE(m_view.Draw(0, 1, false));
  m_view.SetRenderSize({1280, 720});
  m_view.SetSuspended(true);
  EXPECT_TRUE(m_view.Draw(0, 1, false));
  EXPECT_EQ(Take(), (Calls{"SetViewSize 0x720", "SetViewSize 1280x720"}));
}

TEST_F(MainViewTest, WithoutAnEngineNothingIsCreated) {
  m_view.SetClientSize({1280, 720});
  // Draw does not create an engine; with none asked for it draws nothing and succeeds.
  EXPECT_TRUE(m_view.Draw(0, 1, false));
  EXPECT_EQ(m_engine, nullptr);
}

TEST_F(MainViewTest, FailedTargetBreaksTheViewForGood) {
  testsupport::CNoticeCapture notices;
  m_view.SetClientSize({1920, 1080});
  // Target creation fails; the view marks itself broken and reports one error that includes the
  // texture size.
  Engine().failing.insert("RenderTexture.Create");
  EXPECT_FALSE(m_view.Draw(0, 1, false));
  EXPECT_TRUE(m_view.IsBroken());
  ASSERT_EQ(notices.Errors().size(), 1u);
  EXPECT_EQ(notices.Errors()[0], "レンダリングターゲットの作成に失敗しました\n(2048 x 1024)");
  Take();
  m_engine->failing.clear();
  // With the failure cleared, the broken view still makes no engine call and keeps returning
  // false.
  EXPECT_FALSE(m_view.Draw(0, 1, false));
  EXPECT_TRUE(Take().empty());
}

TEST_F(MainViewTest, LostDeviceIsRestoredBeforeTheFrame) {
  m_view.SetClientSize({1280, 720});
  Engine();
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  Take();
  // A needed restore runs before the frame: the device objects are reset and restored, then the
  // quad is locked and filled again.
  m_engine->needsRestore = true;
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  const Calls calls = Take();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4),
            (Calls{"ResetDeviceObjects", "RestoreDeviceObjects", "VertexBuffer.Lock", "VertexBuffer.Unlock"}));

  m_engine->needsRestore = true;
  // A failed restore makes the whole draw fail.
  m_engine->failing.insert("RestoreDeviceObjects");
  EXPECT_FALSE(m_view.Draw(0, 1, false));
}

TEST_F(MainViewTest, FramesArePacedByTheSpriteEngineBeforeThePresent) {
  m_view.SetClientSize({1280, 720});
  Engine();
  // Without a sprite engine a frame only yields.
  uint64_t before = m_clock.Milliseconds();
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  EXPECT_EQ(m_clock.Milliseconds() - before, 1u);

  ASSERT_TRUE(chipmunk::CreateComponent());
  struct SDestroy {
    ~SDestroy() { chipmunk::DestroyComponent(); }
  } destroy;
  ASSERT_TRUE(m_view.Draw(0, 1, false));  // late against the pacer's start: a 1 ms yield
  m_clock.Advance(9);                     // with the yield a frame of 10 ms
  before = m_clock.Milliseconds();
  // By this draw 10 ms have passed since the last one; 16.67 - 10 = 6.67 ms of wait, cut to 6
  // whole milliseconds.
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  EXPECT_EQ(m_clock.Milliseconds() - before, 6u) << "the rest of 16.666666 ms, whole milliseconds";
  m_clock.Advance(100);  // a slow frame is not made up for with a burst
  before = m_clock.Milliseconds();
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  EXPECT_EQ(m_clock.Milliseconds() - before, 1u);
}

TEST_F(MainViewTest, CoordinatesMapThroughTheFittedPicture) {
  m_view.SetClientSize({1000, 1000});
  // Before any setup the picture is taken at 1:1, centred.
  SPoint view;
  // Before any draw no fit is known, so the point is reported as outside.
  EXPECT_FALSE(m_view.ClientToView({0, 0}, view));
  Engine();
  ASSERT_TRUE(m_view.Draw(0, 1, false));

  const struct {
    SPoint client;
    SPoint view;
    bool inside;
  } cases[] = {
      {{0, 219}, {0, 0}, true},
      {{999, 780}, {1278, 718}, true},
      {{500, 218}, {640, -1}, false},
      {{500, 781}, {640, 720}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(m_view.ClientToView(c.client, view), c.inside) << c.client.x << "," << c.client.y;
    EXPECT_EQ(view, c.view);
  }
  SPoint client;
  // 640 * 1000 / 1280 = 500 across and 219 + 360 * 562 / 720 = 500 down, the centre of the client.
  EXPECT_TRUE(m_view.ViewToClient({640, 360}, client));
  EXPECT_EQ(client, (SPoint{500, 500}));
  EXPECT_FALSE(m_view.ViewToClient({1280, 2000}, client));
}

TEST_F(MainViewTest, AntiAliasingChangeRebuildsTheDevice) {
  m_view.SetClientSize({1280, 720});
  Engine();
  ASSERT_TRUE(m_view.Draw(0, 1, false));
  Take();
  IDXOption* option = m_view.DXOption();
  // Only option index 0 is accepted; setting it to its current value makes no call, while a new
  // value resets and restores the device and drops the draw setup.
  EXPECT_TRUE(option->SetOption(0, 0));  // unchanged: nothing happens
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(option->SetOption(0, 3));
  EXPECT_EQ(Take(), (Calls{"ResetDeviceObjects", "RestoreDeviceObjects"}));
  int value = 0;
  EXPECT_TRUE(option->GetOption(0, &value));
  EXPECT_EQ(value, 3);
  EXPECT_FALSE(option->SetOption(1, 3));
  EXPECT_FALSE(option->GetOption(1, &value));
  EXPECT_FALSE(m_view.IsSuspended());
  EXPECT_FALSE(m_view.HasDrawEngine());  // the next frame sets up again
}

}  // namespace
}  // namespace mainwindow
