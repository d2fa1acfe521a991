// The per-frame update of a parts and its subtree: the update lock, the
// on-cursor fade, anchors, colours and factors handed to the drawing state,
// the clip rectangle, a panel's growth passed to its children, and links to
// parts that do not exist.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "parts/core/component.h"
#include "tests/parts/core/recordingview.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;
using partstest::CRecordingView;
using partstest::InstallRecordingView;

// Each test gets a fresh 400 by 300 screen, registry and inherited state, so parts numbers can be
// reused from test to test.
class ComponentUpdateTest : public testing::Test {
protected:
  // Returns the registry's parts for this number, making it if needed, with a recording view of
  // the given type installed. The optional out-pointer lets a test read what each update handed to
  // that view.
  std::shared_ptr<CGUIComponent> Make(int32_t number, CRecordingView** view = nullptr,
                                      int32_t type = kPartsTypeLowLevel) {
    auto parts = registry.GetOrCreateComponent(number);
    CRecordingView* installed = InstallRecordingView(*parts, type);
    if (view)
      *view = installed;
    return parts;
  }
  // Sets both the tree link and the model's child-number list. A failed ASSERT_TRUE here returns
  // only from this helper, not from the test.
  void Attach(int32_t parent, int32_t child) {
    auto p = registry.GetOrCreateComponent(parent);
    ASSERT_TRUE(p->TreeLink().AttachChild(child));
    p->Model().AddChildNumber(child);
  }
  // Passes twice the elapsed time as the boosted time, so a test can tell which one a parts used:
  // 10 gives 10 and 20. dW and dH stand for a size change handed down from above.
  void Frame(CGUIComponent& parts, int32_t elapsed = 16, int32_t dW = 0, int32_t dH = 0) {
    parts.Update(elapsed, elapsed * 2, inherited, dW, dH);
  }

  testsupport::CPartsScreen screen{400, 300};
  CPartsListTable registry{nullptr, nullptr};
  // The state handed to the top parts each frame; tests set its window rates to act as a parent.
  SPartsDrawState inherited;
};

// With the lock at 1, the first frame moves it to 2 and still updates; the second frame updates
// neither the parts nor its child, so each view counts one update.
TEST_F(ComponentUpdateTest, LockOneLetsOneMoreUpdateThroughForTheSubtree) {
  CRecordingView *top = nullptr, *child = nullptr;
  auto parts = Make(1, &top);
  Make(2, &child);
  Attach(1, 2);
  parts->Model().updateLock = 1;
  Frame(*parts);
  EXPECT_EQ(parts->Model().updateLock, 2);
  Frame(*parts);
  EXPECT_EQ(top->updates, 1);
  EXPECT_EQ(child->updates, 1);
}

TEST_F(ComponentUpdateTest, ElapsedAndBoostedTimeEachPartsChoosesItself) {
  CRecordingView *top = nullptr, *child = nullptr;
  auto parts = Make(1, &top);
  Make(2, &child);
  Attach(1, 2);
  // Only the top parts turns speed-up off; the child keeps its flag and takes the boosted 20.
  parts->Model().speedUpEnabled = false;
  Frame(*parts, 10);
  EXPECT_EQ(top->lastElapsed, 10);
  EXPECT_EQ(child->lastElapsed, 20);  // the child's flag is set: the boosted time
}

TEST_F(ComponentUpdateTest, OnCursorFadeRisesAndFallsWithTheLinkedPartsHover) {
  CRecordingView* linkedView = nullptr;
  Make(9, &linkedView);
  CRecordingView* view = nullptr;
  auto parts = Make(1, &view);
  parts->Model().onCursorShowLinkNumber = 9;
  // Speed-up is off so the plain 16 ms drives the fade, not the boosted 32.
  parts->Model().speedUpEnabled = false;
  linkedView->mouseOver = true;
  std::vector<float> fades;
  for (int i = 0; i < 7; ++i) {
    Frame(*parts);
    fades.push_back(parts->Model().onCursorFade);
  }
  EXPECT_NEAR(fades[0], 0.16f, 1e-5f);
  EXPECT_NEAR(fades[1], 0.32f, 1e-5f);
  EXPECT_LT(fades[5], 1.0f);
  EXPECT_EQ(fades[6], 1.0f);
  EXPECT_EQ(view->lastState.alpha, 255);
  // With hover gone, one frame lowers the fade from 1.0 to 0.84.
  linkedView->mouseOver = false;
  Frame(*parts);
  EXPECT_NEAR(parts->Model().onCursorFade, 0.84f, 1e-5f);
  EXPECT_EQ(view->lastState.alpha, 214);  // trunc(255 x 0.84)
  // No parts has number 77, so the fade goes straight back to 1.0.
  parts->Model().onCursorShowLinkNumber = 77;  // missing: fully shown
  Frame(*parts);
  EXPECT_EQ(parts->Model().onCursorFade, 1.0f);
}

// Anchors follow the code's cases. Flag 3 alone with dW 20 moves x from 100 to 120. Flags 2 and 3
// keep x and hand the 20 to the view as extra width. Flag 1 alone with dH -15 moves y from 50 to
// 35. Flags 0 and 1 hand the -15 to the view instead.
TEST_F(ComponentUpdateTest, AnchorsMoveThePartsOrStretchItsView) {
  struct SCase {
    bool anchors[4];
    int32_t dW, dH;
    float x, y;      // after the update, from (100, 50)
    int32_t vx, vy;  // the view's change values
  };
  const SCase cases[] = {
      {{false, false, false, true}, 20, 0, 120, 50, 0, 0},
      {{false, false, true, true}, 20, 0, 100, 50, 20, 0},
      {{false, false, true, false}, 20, 0, 100, 50, 0, 0},
      {{false, false, false, false}, 20, 0, 100, 50, 0, 0},
      {{false, true, false, false}, 0, -15, 100, 35, 0, 0},
      {{true, true, false, false}, 0, -15, 100, 50, 0, -15},
  };
  for (const SCase& c : cases) {
    CRecordingView* view = nullptr;
    // Make returns parts 1 again on each pass, so x, y and all four anchors are set anew before
    // each frame.
    auto parts = Make(1, &view);
    parts->Model().x = 100;
    parts->Model().y = 50;
    std::copy(std::begin(c.anchors), std::end(c.anchors), parts->Model().anchors);
    Frame(*parts, 16, c.dW, c.dH);
    EXPECT_EQ(parts->Model().x, c.x);
    EXPECT_EQ(parts->Model().y, c.y);
    EXPECT_EQ(view->lastExtraWidth, c.vx);
    EXPECT_EQ(view->lastExtraHeight, c.vy);
  }
}

TEST_F(ComponentUpdateTest, ColoursAlphaAndShowFollowTheModelAndTheWindowLinks) {
  CRecordingView* view = nullptr;
  auto parts = Make(1, &view);
  // With subtractColor set, the add colour reaches the view negated.
  parts->Model().SetAddColor(10, 20, 30);
  parts->Model().subtractColor = true;
  Frame(*parts);
  EXPECT_EQ(std::vector<int32_t>(view->lastState.addColor, view->lastState.addColor + 3),
            (std::vector<int32_t>{-10, -20, -30}));

  // Brightness 0.5 takes the multiply colour to 255 x 0.5, truncated to 127, and alpha likewise.
  // The inherited windowShown 0 hides the parts, and the parts keeps the factor and shown flag it
  // used.
  parts->Model().windowEffectLink = true;
  parts->Model().windowShowLink = true;
  inherited.windowBrightnessRate = 0.5f;
  inherited.windowAlphaRate = 0.5f;
  inherited.windowShown = 0;
  Frame(*parts);
  EXPECT_EQ(view->lastState.multiplyColor[0], 127);
  EXPECT_EQ(view->lastState.alpha, 127);
  EXPECT_EQ(view->lastState.shown, 0);
  EXPECT_EQ(parts->linkedWindowFactor1, 0.5f);
  EXPECT_FALSE(parts->linkedWindowShown);
}

// The clip rectangle is scaled by 2 and placed at the parts' position: x 100 + 10 x 2 = 120, y 100
// + 20 x 2 = 140, size 200 by 100.
TEST_F(ComponentUpdateTest, TheClipRectangleIsScaledAndPlacedAtTheOrigin) {
  CRecordingView* view = nullptr;
  auto parts = Make(1, &view);
  parts->Model().x = 100;
  parts->Model().y = 100;
  parts->Model().scaleX = parts->Model().scaleY = 2.0f;
  parts->SetClipRect(10, 20, 100, 50);
  Frame(*parts);
  ASSERT_TRUE(view->lastState.clipSet);
  EXPECT_EQ(view->lastState.clipRect, common::CRect(120, 140, 200, 100));
  // Without inherited clip the parts forgets what lies above.
  CRecordingView* childView = nullptr;
  auto child = Make(2, &childView);
  Attach(1, 2);
  child->inheritClip = false;
  Frame(*parts);
  EXPECT_FALSE(childView->lastState.clipSet);
}

// The panel's view size is stored at 100 and then grown to 130. The child anchored on flags 2 and
// 3 gets 30 extra width on the first frame, and 0 on the next.
TEST_F(ComponentUpdateTest, APanelsGrowthReachesItsChildrenOnce) {
  CRecordingView* panel = nullptr;
  auto parts = Make(1, &panel, kPartsTypePanel);
  panel->width = 100;
  parts->StoreViewSize();
  CRecordingView* child = nullptr;
  auto c = Make(2, &child);
  Attach(1, 2);
  c->Model().anchors[2] = c->Model().anchors[3] = true;
  panel->width = 130;
  Frame(*parts);
  EXPECT_EQ(child->lastExtraWidth, 30);
  Frame(*parts);
  EXPECT_EQ(child->lastExtraWidth, 0);
  // A layout box without layout passes its own change straight on.
  CRecordingView* box = nullptr;
  // The dW of 12 given to the box reaches its view and its child unchanged.
  auto b = Make(3, &box, kPartsTypeLayoutBox);
  Make(4, &child);
  Attach(3, 4);
  registry.FindComponent(4)->Model().anchors[2] = registry.FindComponent(4)->Model().anchors[3] = true;
  Frame(*b, 16, 12, 0);
  EXPECT_EQ(box->lastExtraWidth, 12);
  EXPECT_EQ(child->lastExtraWidth, 12);
}

// Every link names a number with no parts. The position stays at the model's x of 30, alpha stays
// 255 and the parts stays shown. No clipper is set, and the listed children are not created.
TEST_F(ComponentUpdateTest, LinksToMissingPartsFallBack) {
  CRecordingView* view = nullptr;
  auto parts = Make(1, &view);
  CGUIModel& m = parts->Model();
  m.x = 30;
  m.scrollXLinkNumber = 501;
  m.scrollYLinkNumber = 502;
  m.scrollAlphaLinkNumber = 503;
  m.checkBoxShowLinkNumber = 504;
  m.alphaClipperNumber = 505;
  m.onCursorShowLinkNumber = 506;
  m.childNumbers = {507, 508};
  Frame(*parts);
  EXPECT_EQ(parts->GetDrawX(), 30.0f);
  EXPECT_EQ(view->lastState.alpha, 255);
  EXPECT_EQ(view->lastState.shown, 1);
  EXPECT_EQ(view->lastState.alphaClipper.lock(), nullptr);
  EXPECT_EQ(registry.FindComponent(507), nullptr) << "an update makes no parts";
}

}  // namespace
