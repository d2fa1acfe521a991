// Display scale, placement and the aspect-keeping resize.
#include "system/mainwindow/windowsettinglayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/clock.h"
#include "system/mainwindow/fullscreenmenu.h"

namespace {

using namespace mainwindow;

TEST(WinsetScale, ScaleIsClampedAndSizesAreFloored) {
  struct SCase {
    float value, kept;
    int width, height;
  } cases[] = {
      {0.05f, 0.1f, 128, 72},     {2.0f, 1.0f, 1280, 720}, {1.0f, 1.0f, 1280, 720}, {0.5f, 0.5f, 640, 360},
      {0.333f, 0.333f, 426, 239}, {-1.0f, 0.1f, 128, 72},  {NAN, 1.0f, 1280, 720},  {INFINITY, 1.0f, 1280, 720},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.value);
    const float kept = ClampScale(c.value);
    EXPECT_EQ(kept, c.kept);
    int width = 0, height = 0;
    WindowViewSize(kept, 1280, 720, width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

// A screen of 1280×768 and a frame of 8 by 51 (borders, caption, menu bar).
SLayoutState Screen1280x768() {
  SLayoutState state;
  state.renderWidth = 1280, state.renderHeight = 720;
  state.clientWidth = 1280, state.clientHeight = 720;
  state.frameWidth = 8, state.frameHeight = 51;
  state.screenWidth = 1280, state.screenHeight = 768;
  return state;
}

TEST(WinsetLayout, AWindowTooBigForTheScreenAsksForFullScreenUnlessItWasSaved) {
  SLayoutState state = Screen1280x768();
  SLayoutRequest request;
  request.useSaved = true;
  SLayout layout = ComputeLayout(request, state);
  EXPECT_EQ(layout.result, kDoesNotFit);  // no saved rectangle: 771 rows do not fit in 768
  EXPECT_EQ(layout.top, 0);               // a negative centred top becomes 0

  state.savedLeft = 5, state.savedTop = 6;
  state.savedClientWidth = 1280, state.savedClientHeight = 720;
  layout = ComputeLayout(request, state);
  EXPECT_EQ(layout.result, kPlaced);
  EXPECT_EQ(layout.left, 5);
  EXPECT_EQ(layout.top, 6);
  EXPECT_EQ(layout.width, 1288);
  EXPECT_EQ(layout.height, 771);
}

TEST(WinsetLayout, PlacementCases) {
  // Screen 2560×1440 unless given; frame 8 by 4; saved position (1, 2).
  struct SCase {
    const char* what;
    SLayoutRequest request;
    int savedWidth, savedHeight;
    bool fullScreen;
    float scale;
    int renderWidth, renderHeight;
    int result, left, top, clientWidth, clientHeight;
  } cases[] = {
      {"saved size 0 by 0 centres the render size", {true}, 0, 0, false, 0.5f, 640, 360, kPlaced, 956, 538, 640, 360},
      {"saved rectangle", {true}, 300, 200, false, 0.5f, 640, 360, kPlaced, 1, 2, 300, 200},
      {"given rectangle, top kept on screen",
       {false, true, 100, 50, -20, -30},
       300,
       200,
       false,
       0.5f,
       640,
       360,
       kPlaced,
       -20,
       0,
       100,
       50},
      {"given rectangle larger than the screen",
       {false, true, 4000, 3000, 0, 0},
       0,
       0,
       false,
       1.0f,
       640,
       360,
       kPlaced,
       0,
       0,
       4000,
       3000},
      {"full screen keeps the client size at the origin",
       {true},
       300,
       200,
       true,
       1.0f,
       640,
       360,
       kPlaced,
       0,
       0,
       2560,
       1440},
      {"base view asked for",
       {false, false, 0, 0, 0, 0, true},
       0,
       0,
       false,
       0.5f,
       640,
       360,
       kPlacedAtBaseView,
       636,
       358,
       1280,
       720},
      {"too big at scale 1.0 is retried at the base view",
       {},
       0,
       0,
       false,
       1.0f,
       3000,
       2000,
       kPlacedAtBaseView,
       636,
       358,
       1280,
       720},
      {"too big at another scale is not retried", {}, 0, 0, false, 0.5f, 3000, 2000, kDoesNotFit, 0, 0, 3000, 2000},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SLayoutState state;
    state.scale = c.scale;
    state.fullScreen = c.fullScreen;
    state.clientWidth = 2560, state.clientHeight = 1440;
    state.renderWidth = c.renderWidth, state.renderHeight = c.renderHeight;
    state.savedLeft = 1, state.savedTop = 2;
    state.savedClientWidth = c.savedWidth, state.savedClientHeight = c.savedHeight;
    state.frameWidth = 8, state.frameHeight = 4;
    state.screenWidth = 2560, state.screenHeight = 1440;
    const SLayout layout = ComputeLayout(c.request, state);
    EXPECT_EQ(layout.result, c.result);
    EXPECT_EQ(layout.clientWidth, c.clientWidth);
    EXPECT_EQ(layout.clientHeight, c.clientHeight);
    EXPECT_EQ(layout.width, c.clientWidth + 8);
    EXPECT_EQ(layout.height, c.clientHeight + 4);
    EXPECT_EQ(layout.topmost, c.fullScreen);
    if (c.result != kDoesNotFit) {
      EXPECT_EQ(layout.left, c.left);
      EXPECT_EQ(layout.top, c.top);
    }
  }
}

// ---------------------------------------------------------------------------
// Aspect-keeping resize with a 4-pixel frame, a 23-row caption and a 20-row
// menu bar: the window is 8 wider and 51 taller than its client area.

SSizingMetrics Metrics() {
  SSizingMetrics m;
  m.frameX = m.frameY = 4;
  m.caption = 23;
  m.menu = 20;
  m.maxTrackWidth = 4000;
  m.maxTrackHeight = 3000;
  return m;
}

// The window rectangle of a client area at (100, 100).
SRect Window(int clientWidth, int clientHeight) { return {100, 100, 100 + clientWidth + 8, 100 + clientHeight + 51}; }

TEST(WinsetSizing, DraggedEdgesKeepTheAspectRatio) {
  struct SCase {
    const char* what;
    int edge;
    SRect dragged;
    SRect expected;
  } cases[] = {
      {"right edge to 640 wide gives 640 by 360", kEdgeRight, {100, 100, 748, 871}, {100, 100, 748, 511}},
      {"left edge: bottom follows", kEdgeLeft, {740, 100, 1388, 871}, {740, 100, 1388, 511}},
      {"bottom edge: right follows", kEdgeBottom, {100, 100, 1388, 511}, {100, 100, 748, 511}},
      {"top edge: right follows", kEdgeTop, {100, 460, 1388, 871}, {100, 460, 748, 871}},
      // A corner: the width leads when the height it gives is at least the
      // dragged height.  992 columns give 558 rows, less than 720: height leads.
      {"top-left, height leads: left edge moves", kEdgeTopLeft, {388, 100, 1388, 871}, {100, 100, 1388, 871}},
      {"top-left, width leads: top edge moves", kEdgeTopLeft, {100, 500, 1388, 871}, {100, 100, 1388, 871}},
      {"bottom-right, width leads", kEdgeBottomRight, {100, 100, 1388, 600}, {100, 100, 1388, 871}},
      {"bottom-right, height leads", kEdgeBottomRight, {100, 100, 748, 871}, {100, 100, 1388, 871}},
      {"top-right, height leads", kEdgeTopRight, {100, 100, 748, 871}, {100, 100, 1388, 871}},
      {"bottom-left, width leads", kEdgeBottomLeft, {100, 100, 1388, 600}, {100, 100, 1388, 871}},
      {"bottom-left, height leads: left moves", kEdgeBottomLeft, {740, 100, 1388, 871}, {100, 100, 1388, 871}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    SRect rect = c.dragged;
    ASSERT_TRUE(KeepAspectOnSizing(rect, c.edge, 1280, 720, Metrics()));
    EXPECT_EQ(rect, c.expected) << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
    // The client area keeps 16:9 up to the integer division.
    const int cw = rect.right - rect.left - 8, ch = rect.bottom - rect.top - 51;
    EXPECT_NEAR(ch, cw * 720 / 1280, 1);
  }
}

TEST(WinsetSizing, TheVirtualScreenAndTheTrackLimitsHold) {
  SSizingMetrics m = Metrics();
  m.virtualTop = 0;
  // A rectangle dragged above the screen is moved down whole.
  SRect rect{100, -40, 748, 371};
  ASSERT_TRUE(KeepAspectOnSizing(rect, kEdgeRight, 1280, 720, m));
  EXPECT_EQ(rect, (SRect{100, 0, 748, 411}));

  // Height limited to 411 rows: the client width follows from the 360 rows left.
  m.maxTrackHeight = 411;
  rect = Window(1920, 720);
  ASSERT_TRUE(KeepAspectOnSizing(rect, kEdgeRight, 1280, 720, m));
  EXPECT_EQ(rect, (SRect{100, 100, 748, 511}));
  rect = Window(1920, 720);
  const int right = rect.right;
  ASSERT_TRUE(KeepAspectOnSizing(rect, kEdgeLeft, 1280, 720, m));
  EXPECT_EQ(rect.right, right);  // dragging the left edge: the left edge gives way
  EXPECT_EQ(rect.right - rect.left, 648);

  // Width limited to 648 columns: the client height follows.
  m = Metrics();
  m.maxTrackWidth = 648;
  rect = Window(1280, 1000);
  ASSERT_TRUE(KeepAspectOnSizing(rect, kEdgeBottom, 1280, 720, m));
  EXPECT_EQ(rect, (SRect{100, 100, 748, 511}));

  // Nothing to keep without a render size.
  rect = Window(10, 10);
  EXPECT_FALSE(KeepAspectOnSizing(rect, kEdgeRight, 0, 720, m));
  EXPECT_EQ(rect, Window(10, 10));
}

TEST(WinsetSizing, ClientOnlyResizeInfersTheEdge) {
  int width = 640, height = 720;  // the right edge was dragged
  KeepAspectOnResize(1280, 720, width, height, 1280, 720, 0, 0);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  width = 1280, height = 360;  // the bottom edge
  KeepAspectOnResize(1280, 720, width, height, 1280, 720, 0, 0);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  width = 1000, height = 300;  // a corner: the width leads
  KeepAspectOnResize(1280, 720, width, height, 1280, 720, 0, 0);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 562);
  width = 400, height = 700;  // a corner: the height leads
  KeepAspectOnResize(1280, 720, width, height, 1280, 720, 0, 0);
  EXPECT_EQ(width, 1244);
  EXPECT_EQ(height, 700);
}

// ---------------------------------------------------------------------------
// Full-screen menu bar timing

TEST(WinsetFullScreenMenu, TheBarIsAskedForAfterRestingOnTheTopRowAndSlidesIn) {
  platform::CManualClock clock(5000);
  platform::CScopedClock scoped(clock);
  CFullScreenMenuTiming timing;
  EXPECT_FALSE(timing.OnCursorRow(0));  // starts the hover
  clock.Advance(299);
  EXPECT_FALSE(timing.OnCursorRow(0));
  clock.Advance(1);
  EXPECT_TRUE(timing.OnCursorRow(0));
  clock.Advance(500);
  EXPECT_TRUE(timing.OnCursorRow(0));   // asked again while the cursor stays
  EXPECT_FALSE(timing.OnCursorRow(3));  // leaving the top row starts over
  EXPECT_FALSE(timing.OnCursorRow(0));
  clock.Advance(300);
  EXPECT_TRUE(timing.OnCursorRow(0));

  timing.StartSlide();
  EXPECT_EQ(timing.SlideTop(60), -60);
  clock.Advance(75);
  EXPECT_EQ(timing.SlideTop(60), -30);
  EXPECT_FALSE(timing.IsSlideDone());
  clock.Advance(74);
  EXPECT_EQ(timing.SlideTop(60), -1);
  clock.Advance(1);
  EXPECT_EQ(timing.SlideTop(60), 0);
  EXPECT_TRUE(timing.IsSlideDone());

  EXPECT_FALSE(CFullScreenMenuTiming::ShouldClose(61, 60));
  EXPECT_TRUE(CFullScreenMenuTiming::ShouldClose(62, 60));
}

// Two screens side by side: a window off both goes onto the nearer, whole
// when it fits; one larger than the screen keeps the screen's corner.
TEST(WindowLayout, AWindowOffEveryScreenMovesOntoTheNearest) {
  const std::vector<SRect> screens = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
  const struct {
    SRect window;
    bool moved;
    SRect expected;
  } cases[] = {
      {{2500, 1500, 3000, 1800}, true, {2500, 724, 3000, 1024}},    // below the second screen
      {{-900, -900, -100, -300}, true, {0, 0, 800, 600}},           // above-left of the first
      {{4000, 0, 5500, 1500}, true, {1920, 0, 3420, 1500}},         // larger than the second
      {{1900, 1000, 2000, 1100}, false, {1900, 1000, 2000, 1100}},  // overlapping one: stays
  };
  for (const auto& c : cases) {
    SRect window = c.window;
    EXPECT_EQ(MoveOntoNearestScreen(window, screens), c.moved) << c.window.left;
    EXPECT_EQ(window, c.expected) << c.window.left;
  }
  SRect alone{5, 5, 10, 10};
  EXPECT_FALSE(MoveOntoNearestScreen(alone, {}));
}

}  // namespace
