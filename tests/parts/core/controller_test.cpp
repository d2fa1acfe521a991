// Layers and the controller stack: the first layers' numbers, pushes, pops
// and moves, the active layer, input enabling by depth, the access lock, and
// the order in which a layer hands its parts' sprites to the sprite engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/messagelist.h"
#include "parts/core/partsview.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/notices.h"

namespace {

using namespace partsengine;

constexpr int32_t kFirst = kRegistryNumberFirst;

class ControllerStackTest : public testing::Test {
protected:
  // Pushes a layer as the script does: two new numbers, the root returned.
  int32_t Push(int32_t after = -1) {
    const int32_t auxiliary = stack.Registry().NumberAllocator().Allocate();
    const int32_t root = stack.Registry().NumberAllocator().Allocate();
    stack.PushControllerAfter(auxiliary, root, after);
    return root;
  }
  std::vector<int32_t> Roots() {
    std::vector<int32_t> roots;
    for (size_t i = 0; i < stack.GetPushedCount(); ++i)
      roots.push_back(stack.GetPushed(i)->GetRootNumber());
    return roots;
  }
  int32_t ActiveRoot() {
    CGUIController* active = stack.GetMarkedActiveController();
    return active ? active->GetRootNumber() : 0;
  }
  void Frame() { stack.Update(16, 16, true, 1.0f, 1.0f); }

  CGUIMessageList messages;
  CGUIControllerStack stack{&messages, nullptr};
};

TEST_F(ControllerStackTest, TheFirstUpdateOfAFreshScenePushesALayer) {
  ASSERT_NE(stack.GetBaseController(), nullptr);
  EXPECT_EQ(stack.GetBaseController()->GetRootNumber(), kFirst);
  EXPECT_EQ(stack.GetBaseController()->GetAuxiliary()->GetNumber(), kFirst + 1);
  EXPECT_TRUE(stack.Registry().IsSystemLocked(kFirst));
  EXPECT_EQ(stack.GetPushedCount(), 0u);
  Frame();
  ASSERT_EQ(stack.GetPushedCount(), 1u);
  EXPECT_EQ(stack.GetPushed(0)->GetRootNumber(), kFirst + 2);
  EXPECT_EQ(stack.GetPushed(0)->GetAuxiliary()->GetNumber(), kFirst + 3);
  EXPECT_EQ(stack.GetRootNumberAt(0), kFirst + 2);
}

TEST_F(ControllerStackTest, NewPartsJoinTheActiveLayer) {
  // None pushed: a first layer is pushed for the parts.
  stack.GetOrCreateComponent(5);
  ASSERT_EQ(stack.GetPushedCount(), 1u);
  EXPECT_EQ(stack.FindComponent(5)->Model().parentNumber, stack.GetRootNumberAt(0));
  const int32_t second = Push();
  stack.GetOrCreateComponent(6);
  EXPECT_EQ(stack.FindComponent(6)->Model().parentNumber, second);
  EXPECT_TRUE(stack.FindComponent(6)->IsInActiveController());
  EXPECT_FALSE(stack.FindComponent(5)->IsInActiveController());
  // The base layer can be made active by its root.
  stack.SetActiveController(kFirst);
  stack.GetOrCreateComponent(7);
  EXPECT_EQ(stack.FindComponent(7)->Model().parentNumber, kFirst);
}

TEST_F(ControllerStackTest, PopsByIndexAndByRoot) {
  struct SCase {
    const char* what;
    int active;  // index made active before the pop
    int32_t index;
    int popped;  // index of the layer that goes
    int activeAfter;  // index, among the layers before the pop, of the active one after it
  };
  const SCase cases[] = {
      {"-1 pops the active one", 2, -1, 2, 1},
      {"index 3, active", 3, 3, 3, 2},
      {"index 0, active", 0, 0, 0, 1},
      {"index 1, another active", 3, 1, 1, 3},
      {"past the end pops the last", 1, 99, 3, 1},
  };
  for (const SCase& c : cases) {
    CGUIMessageList queue;
    CGUIControllerStack s(&queue, nullptr);
    std::vector<int32_t> roots;
    for (int i = 0; i < 4; ++i) {
      const int32_t aux = s.Registry().NumberAllocator().Allocate();
      const int32_t root = s.Registry().NumberAllocator().Allocate();
      s.PushController(aux, root, int32_t(s.GetPushedCount()));
      roots.push_back(root);
    }
    // Tags of the popped layer's parts, parents before children.
    s.SetActiveController(roots[size_t(c.popped)]);
    auto parts = s.GetOrCreateComponent(50);
    parts->Model().firstTag = 500;
    auto child = s.GetOrCreateComponent(51);
    child->Model().firstTag = 510;
    ASSERT_TRUE(parts->TreeLink().AttachChild(51));
    parts->Model().AddChildNumber(51);
    s.SetActiveController(roots[size_t(c.active)]);
    std::vector<int32_t> tags{7};
    s.PopController(tags, c.index);
    EXPECT_EQ(tags, (std::vector<int32_t>{500, 510})) << c.what;
    EXPECT_EQ(s.GetControllerIndex(roots[size_t(c.popped)]), -1) << c.what;
    EXPECT_EQ(s.FindComponent(50), nullptr) << c.what;
    const CGUIController* active = s.GetMarkedActiveController();
    ASSERT_NE(active, nullptr) << c.what;
    EXPECT_EQ(active->GetRootNumber(), roots[size_t(c.activeAfter)]) << c.what;
  }
}

TEST_F(ControllerStackTest, PopsThatDoNothingAndPopByAnUnknownRoot) {
  std::vector<int32_t> tags{1};
  stack.PopController(tags, -1);
  EXPECT_TRUE(tags.empty());
  const int32_t only = Push();
  stack.PopControllerByRoot(tags, only);
  EXPECT_EQ(stack.GetPushedCount(), 1u);  // one layer stays
  const int32_t second = Push();
  stack.PopControllerByRoot(tags, 123456);  // no layer's root: the active one
  EXPECT_EQ(Roots(), (std::vector<int32_t>{only}));
  EXPECT_EQ(stack.GetControllerIndex(second), -1);
}

TEST_F(ControllerStackTest, MovesAndPushPositions) {
  const int32_t a = Push(), b = Push(), c = Push(), d = Push();
  stack.MoveController(b, 3);
  EXPECT_EQ(Roots(), (std::vector<int32_t>{a, c, b, d}));
  stack.MoveController(a, 1);  // into its own gap: nothing
  EXPECT_EQ(Roots(), (std::vector<int32_t>{a, c, b, d}));
  stack.MoveController(a, 99);
  EXPECT_EQ(Roots(), (std::vector<int32_t>{c, b, d, a}));
  stack.MoveController(12345, 0);
  EXPECT_EQ(Roots(), (std::vector<int32_t>{c, b, d, a}));
  // After a root: just above it; after an unknown number: above the active.
  stack.SetActiveController(b);
  const int32_t e = Push(c);
  EXPECT_EQ(Roots(), (std::vector<int32_t>{c, e, b, d, a}));
  stack.SetActiveController(b);
  const int32_t f = Push(999);
  EXPECT_EQ(Roots(), (std::vector<int32_t>{c, e, b, f, d, a}));
  EXPECT_EQ(ActiveRoot(), f);
  EXPECT_EQ(stack.GetRootNumberAt(-1), f);
  EXPECT_EQ(stack.GetRootNumberAt(1000), a);
}

TEST_F(ControllerStackTest, AnUnknownActiveRootLeavesTheTopLayerActive) {
  const int32_t a = Push();
  const int32_t b = Push();
  stack.SetActiveController(a);
  stack.SetActiveController(777);
  EXPECT_EQ(stack.GetMarkedActiveController(), nullptr);
  stack.SetClickSound("click");
  Frame();
  EXPECT_EQ(stack.GetPushed(1)->GetAuxiliary()->Model().soundNames[3], "click");
  EXPECT_EQ(stack.GetPushed(0)->GetAuxiliary()->Model().soundNames[3], "");
  EXPECT_EQ(stack.GetActiveController()->GetRootNumber(), b);
}

TEST_F(ControllerStackTest, InputIsOnWhileTheSuspendCountIsZero) {
  Push();
  auto enabled = [&](size_t i) { return stack.GetPushed(i)->Input().IsEnabled(); };
  EXPECT_TRUE(enabled(0));
  EXPECT_TRUE(stack.GetBaseController()->Input().IsEnabled());
  stack.SuspendInput();
  EXPECT_FALSE(enabled(0));
  EXPECT_FALSE(stack.GetBaseController()->Input().IsEnabled());
  Push();  // pushed while suspended: off at once
  EXPECT_FALSE(enabled(1));
  stack.SuspendInput();
  stack.ResumeInput();
  EXPECT_FALSE(enabled(0) || enabled(1));
  stack.ResumeInput();
  EXPECT_TRUE(enabled(0) && enabled(1));
  EXPECT_TRUE(stack.GetBaseController()->Input().IsEnabled());
  stack.ResumeInput();
  EXPECT_EQ(stack.GetInputSuspendCount(), 0);
  Push();  // at 0: on
  EXPECT_TRUE(enabled(2));
  stack.SuspendInput();  // one resume too many was not stored
  EXPECT_FALSE(enabled(2));
}

// A layer's root is not a parent whose state its parts show: a top-level
// parts keeps the state it was given (its hover or press) over frames, and a
// parts under it shows that state in its place.
TEST_F(ControllerStackTest, TopLevelPartsKeepTheirStateAndTheirChildrenShowIt) {
  const int32_t layer = Push();
  auto top = stack.GetOrCreateComponent(12);
  auto child = stack.GetOrCreateComponent(13);
  ASSERT_EQ(top->Model().parentNumber, layer);
  ASSERT_TRUE(top->TreeLink().AttachChild(13));
  top->Model().AddChildNumber(13);
  for (int32_t state : {1, 2, 3}) {
    ASSERT_TRUE(top->GetPartsView()->SetDetectionRectSize(40, 20, state));
    ASSERT_TRUE(child->GetPartsView()->SetDetectionRectSize(10, 10, state));
  }
  // The layer root itself is at state 1 all along.
  ASSERT_EQ(stack.FindComponent(layer)->GetView()->GetState(), 1);
  for (int32_t state : {2, 3, 1}) {
    SCOPED_TRACE(state);
    top->GetView()->SetState(state);
    child->GetView()->SetState(1);
    Frame();
    Frame();
    EXPECT_EQ(top->GetView()->GetState(), state);
    EXPECT_EQ(child->GetView()->GetState(), state);
  }
  // A parts with its own state keeps it under an ordinary parent too.
  child->GetPartsView()->ownState = true;
  top->GetView()->SetState(2);
  child->GetView()->SetState(3);
  Frame();
  EXPECT_EQ(child->GetView()->GetState(), 3);
}

TEST_F(ControllerStackTest, LayerPartsAreLockedAgainstTheScript) {
  testsupport::CNoticeCapture notices;
  EXPECT_EQ(stack.GetComponentChecked(kFirst), nullptr);
  EXPECT_TRUE(notices.Saw(SJIS("パーツアクセスをブロックしました【1000010000】\n  このパーツはシステムでロックしています\n")));
  EXPECT_NE(stack.GetComponentChecked(10), nullptr);
  EXPECT_FALSE(stack.CheckAccessLock(10));
  EXPECT_EQ(stack.GetTypedView(0, kPartsTypeButton), nullptr);
  EXPECT_EQ(stack.GetTypedView(11, kPartsTypeButton)->GetViewType(), kPartsTypeButton);
  EXPECT_NE(stack.GetPartsView(11), nullptr);
}

TEST_F(ControllerStackTest, ClearLeavesNoPartsAndNoLayer) {
  Push();
  stack.GetOrCreateComponent(3);
  stack.Clear();
  EXPECT_EQ(stack.GetBaseController(), nullptr);
  EXPECT_EQ(stack.GetPushedCount(), 0u);
  EXPECT_EQ(stack.Registry().GetComponentCount(), 0);
  EXPECT_EQ(stack.Registry().GetBlockCount(), 0u);
  Frame();  // an update after the clear pushes a layer and runs
  EXPECT_EQ(stack.GetPushedCount(), 1u);
}

// The sprites a layer hands to the sprite engine, over a recording engine.
class LayerDrawTest : public spritestest::CGTest {
protected:
  std::shared_ptr<chipmunk::CSprite> ShowCG(int32_t number, int32_t z) {
    auto parts = stack.GetOrCreateComponent(number);
    EXPECT_TRUE(parts->GetPartsView()->SetCGName("abc", 1));
    parts->Model().z = z;
    std::vector<std::shared_ptr<chipmunk::CSprite>> sprites;
    parts->CollectStateSprites(sprites, 1);
    return sprites.empty() ? nullptr : sprites.front();
  }

  spritestest::CSpriteEngineRun engine{kScreenWidth, kScreenHeight};
  CGUIMessageList messages;
  CGUIControllerStack stack{&messages, nullptr};
};

TEST_F(LayerDrawTest, ShownPartsReachTheSpriteEngineInZOrder) {
  ASSERT_TRUE(engine.ready);
  auto five = ShowCG(1, 5);
  auto three = ShowCG(2, 3);
  auto hidden = ShowCG(3, 1);
  auto clear = ShowCG(4, 2);
  auto editorHidden = ShowCG(5, 0);
  stack.FindComponent(3)->Model().shown = false;
  stack.FindComponent(4)->Model().alpha = 0;
  stack.FindComponent(5)->Model().shownInEditor = false;
  chipmunk::ClearDrawSprites();
  stack.Update(16, 16, true, 1.0f, 1.0f);
  EXPECT_EQ(engine.Pushed(), (std::vector<std::shared_ptr<chipmunk::CSprite>>{three, five}));
}

}  // namespace
