// The parts view: a new parts' view and sprite, the shown state and its
// hold, focus events that stay in the view, per-sprite operations on a slot
// of another kind, and hit tests through the clip rectangle and the alpha
// clipper.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/sprites/cgsprite.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;

struct SEventLog : IEventObserver {
  std::vector<int32_t> types;
  void OnEvent(IEventSender*, const IEventArgs& args) override { types.push_back(args.GetEventType()); }
};

class PartsViewTest : public testing::Test {
protected:
  CGUIPartsView& ViewOf(int32_t number) { return *registry.GetOrCreateComponent(number)->GetPartsView(); }

  testsupport::CPartsScreen screen{200, 100};
  CPartsListTable registry{nullptr, nullptr};
};

TEST_F(PartsViewTest, ANewPartsIsAPartsViewWithCGSprites) {
  ASSERT_TRUE(screen.ready);
  auto parts = registry.GetOrCreateComponent(1);
  EXPECT_EQ(parts->GetViewType(), kPartsTypeLowLevel);
  for (int32_t state : {0, 1, 2, 3})
    EXPECT_EQ(parts->GetSpriteType(state), kPartsTypeCG);
  EXPECT_EQ(parts->GetSpriteType(4), -1);
}

TEST_F(PartsViewTest, SetStateStoresTheResolvedStateOnceAndNotWhileHeld) {
  CGUIPartsView& view = ViewOf(1);
  view.GetDetectionSprite(2);  // state 2 holds a sprite, state 3 does not
  view.SetState(3);
  EXPECT_EQ(view.GetLLParts()->GetCurrentState(), 2);
  EXPECT_EQ(view.GetState(), 2);
  view.SetState(3);
  EXPECT_EQ(view.GetLLParts()->GetCurrentState(), 2);
  view.SetState(1);
  registry.FindComponent(1)->Model().stateHold = true;
  view.SetState(2);
  EXPECT_EQ(view.GetLLParts()->GetCurrentState(), 1);
}

TEST_F(PartsViewTest, FocusEventsStayInTheViewOtherEventsReachTheComponent) {
  CGUIPartsView& view = ViewOf(1);
  SEventLog log;
  registry.FindComponent(1)->AddObserver(&log);
  view.SetFocus(true);
  view.SetFocus(true);
  EXPECT_TRUE(view.IsFocused());
  view.SetFocus(false);
  EXPECT_FALSE(view.IsFocused());
  SMouseClickEventArgs click(1, 2, 1);
  view.GetController()->Subject().Notify(click);
  EXPECT_EQ(log.types, (std::vector<int32_t>{kEventMouseClick}));
  SEventSource source;
  ASSERT_TRUE(view.GetController()->GetEventSource(source));
  EXPECT_EQ(source.number, 1);
}

TEST_F(PartsViewTest, AGetterOnAnotherKindReplacesItWithADefaultOne) {
  CGUIPartsView& view = ViewOf(1);
  ASSERT_TRUE(view.SetDetectionRectSize(10, 20, 2));
  EXPECT_EQ(view.GetCGName(2), "");
  EXPECT_EQ(view.GetSpriteType(2), kSpriteTypeCG);
  // Surface areas: all four must be 0 or above.
  ASSERT_TRUE(view.SetCGSurfaceArea(1, 2, 3, 4, 1));
  EXPECT_TRUE(view.SetCGSurfaceArea(-1, 0, 10, 10, 1));
  int32_t area[4] = {};
  ASSERT_TRUE(view.GetCGSurfaceArea(area[0], area[1], area[2], area[3], 1));
  EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{1, 2, 3, 4}));
  // Detection areas are stored as given.
  ASSERT_TRUE(view.SetDetectionSurfaceArea(-5, 0, -1, 3, 3));
  ASSERT_TRUE(view.GetDetectionSurfaceArea(area[0], area[1], area[2], area[3], 3));
  EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{-5, 0, -1, 3}));
  // A state past the slots names nothing; the reference values stay.
  EXPECT_FALSE(view.SetCG("x", 0, 4));
  EXPECT_FALSE(view.GetCGSurfaceArea(area[0], area[1], area[2], area[3], 9));
  EXPECT_EQ(area[0], -5);
  EXPECT_FALSE(view.IsLoading(1));
}

TEST_F(PartsViewTest, HitsOutsideTheClipOrOffTheClipperMiss) {
  ASSERT_TRUE(screen.ready);
  auto parts = registry.GetOrCreateComponent(1);
  ASSERT_TRUE(parts->GetPartsView()->SetDetectionRectSize(50, 40, 1));
  parts->Model().x = 10;
  parts->Model().y = 10;
  parts->Update(0, 0, SPartsDrawState(), 0, 0);
  EXPECT_TRUE(parts->HitTest(12, 12, 1));
  EXPECT_FALSE(parts->HitTest(5, 12, 1));
  parts->SetClipRect(0, 0, 10, 10);
  parts->Update(0, 0, SPartsDrawState(), 0, 0);
  EXPECT_TRUE(parts->HitTest(12, 12, 1));
  EXPECT_FALSE(parts->HitTest(30, 30, 1)) << "on the sprite, outside the clip";

  // An alpha clipper at (40, 10) 20 x 20 narrows the hits.
  auto clipper = registry.GetOrCreateComponent(2);
  ASSERT_TRUE(clipper->GetPartsView()->SetDetectionRectSize(20, 20, 1));
  clipper->Model().x = 40;
  clipper->Model().y = 10;
  clipper->Update(0, 0, SPartsDrawState(), 0, 0);
  parts->Model().clipEnabled = false;
  parts->Model().alphaClipperNumber = 2;
  parts->Update(0, 0, SPartsDrawState(), 0, 0);
  EXPECT_TRUE(parts->HitTest(45, 15, 1));
  EXPECT_FALSE(parts->HitTest(15, 15, 1));
  EXPECT_FALSE(clipper->Model().pixelHitTest) << "restored after the test";
  // Two parts clipping each other: the test ends.
  clipper->Model().alphaClipperNumber = 1;
  clipper->Update(0, 0, SPartsDrawState(), 0, 0);
  EXPECT_FALSE(parts->HitTest(45, 15, 1));
}

}  // namespace
