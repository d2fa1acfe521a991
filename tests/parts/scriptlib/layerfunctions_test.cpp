// "PartsEngine" parts and layers: numbers, removal and its lock, the pushes,
// moves, removals and activation of layers as their roots answer them, the
// refused push, and the suspend count.
#include <gtest/gtest.h>

#include <vector>

#include "parts/core/controller.h"
#include "parts/core/partsnumber.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/support/notices.h"

namespace partstest {
namespace {

using namespace partsengine;

class LayerFunctionsTest : public ScriptEngineTest {
protected:
  int32_t CreateLayer(int32_t afterRoot) { return Int("CreateLayer", h.Args().Int(afterRoot)); }
  // The pushed layers' roots, bottom first, as GetLayerRootAt answers them.
  std::vector<int32_t> Roots() {
    std::vector<int32_t> roots;
    const int32_t count = Int("GetLayerCount");
    for (int32_t i = 0; i < count; ++i)
      roots.push_back(Int("GetLayerRootAt", h.Args().Int(i)));
    return roots;
  }
  int32_t Active() { return Int("GetActiveLayer"); }
  void SetActive(int32_t root) { Call("SetActiveLayer", h.Args().Int(root)); }
  void Move(int32_t root, int32_t position) { Call("MoveLayer", h.Args().Int(root).Int(position)); }
  // The ids RemoveLayer wrote (the array starts as {-7}).
  std::vector<int32_t> Remove(int32_t root) {
    const int32_t ids = h.NewIntArray({-7});
    Call("RemoveLayer", h.Args().Page(RefArrayOf(qeb43vm::kTypeInt), ids).Int(root));
    return IntElements(h, ids);
  }
};

TEST_F(LayerFunctionsTest, NumbersComeFromTheEnginesRangeAndGoBackWithTheirParts) {
  // The base layer holds the first two numbers.
  EXPECT_EQ(Int("GetBaseLayerRoot"), kRegistryNumberFirst);
  const int32_t first = Int("AllocatePartsNumber");
  EXPECT_EQ(first, kRegistryNumberFirst + 2);
  EXPECT_FALSE(Exists(first));  // a number, no parts
  EXPECT_EQ(Int("AllocatePartsNumber"), first + 1);

  Call("SetPartsAlpha", h.Args().Int(first).Int(10));
  ASSERT_TRUE(Exists(first));
  Call("RemoveParts", h.Args().Int(first));
  EXPECT_FALSE(Exists(first));
  EXPECT_EQ(Int("AllocatePartsNumber"), first);

  // Numbers below 1, and numbers without a parts, change nothing.
  for (int32_t number : {0, -1, 12345}) {
    Call("RemoveParts", h.Args().Int(number));
    EXPECT_FALSE(Exists(number)) << number;
  }
  EXPECT_EQ(Stack().Registry().FindList(12345), nullptr);  // no block made either
}

TEST_F(LayerFunctionsTest, ALayerPartsIsNotRemoved) {
  const int32_t root = Int("GetBaseLayerRoot");
  testsupport::CNoticeCapture notices;
  Call("RemoveParts", h.Args().Int(root));
  EXPECT_TRUE(Exists(root));
  EXPECT_TRUE(notices.Saw(SJIS("パーツアクセスをブロックしました【1000010000】\n  このパーツはシステムでロックしています\n")));
}

TEST_F(LayerFunctionsTest, PushesMovesRemovalsAndActivationAnswerByRoot) {
  EXPECT_EQ(Int("GetLayerCount"), 0);
  EXPECT_EQ(Int("GetLayerRootAt", h.Args().Int(0)), -1);
  EXPECT_EQ(Int("GetLayerIndex", h.Args().Int(kRegistryNumberFirst)), -1);  // the base layer is not pushed

  // The auxiliary parts takes the first number, the root the second.
  const int32_t a = CreateLayer(0);
  EXPECT_EQ(a, kRegistryNumberFirst + 3);
  const int32_t b = CreateLayer(a);
  const int32_t c = CreateLayer(b);
  EXPECT_EQ(Roots(), (std::vector<int32_t>{a, b, c}));
  EXPECT_EQ(Active(), c);

  struct SStep {
    const char* what;
    std::function<void()> act;
    std::vector<int32_t> roots;
    int32_t active;
  };
  int32_t d = 0;
  const SStep steps[] = {
      {"a move onto its own place", [&] { Move(a, 1); }, {a, b, c}, c},
      {"a move past the top", [&] { Move(a, 3); }, {b, c, a}, c},
      {"a move below the bottom", [&] { Move(a, -5); }, {a, b, c}, c},
      {"a move of an unknown root", [&] { Move(77, 0); }, {a, b, c}, c},
      {"an unknown root pushes above the active layer",
       [&] {
         SetActive(b);
         d = CreateLayer(77);
       },
       {a, b, 0, c},
       0},  // 0: the new layer (d)
      {"activation by root", [&] { SetActive(a); }, {a, b, 0, c}, a},
      {"an unknown root leaves no active layer: the top answers", [&] { SetActive(77); }, {a, b, 0, c}, c},
      {"removing the active layer activates the one below it",
       [&] {
         SetActive(d);
         EXPECT_EQ(Remove(d), std::vector<int32_t>{-7});  // no ids: the array as it was
       },
       {a, b, c},
       b},
      {"removing by an unknown root removes the active layer", [&] { Remove(77); }, {a, c}, a},
      {"removing at position 0 activates position 0", [&] { Remove(a); }, {c}, c},
      {"the last pushed layer stays", [&] { Remove(c); }, {c}, c},
  };
  for (const SStep& step : steps) {
    step.act();
    std::vector<int32_t> roots = step.roots;
    for (int32_t& root : roots)
      root = root == 0 ? d : root;
    EXPECT_EQ(Roots(), roots) << step.what;
    EXPECT_EQ(Active(), step.active == 0 ? d : step.active) << step.what;
  }
  EXPECT_EQ(Int("GetLayerIndex", h.Args().Int(c)), 0);
  EXPECT_EQ(Int("GetLayerRootAt", h.Args().Int(1000)), c);
  EXPECT_EQ(Int("GetLayerRootAt", h.Args().Int(-1)), c);
}

TEST_F(LayerFunctionsTest, ALayerAskedForBeforeAnyPushIsPushedRootFirst) {
  // The active layer is asked for: one is pushed, its root on the first
  // free number, its auxiliary parts on the next.
  EXPECT_EQ(Active(), kRegistryNumberFirst + 2);
  EXPECT_EQ(Int("GetLayerCount"), 1);
  EXPECT_EQ(Stack().GetPushed(0)->GetAuxiliary()->GetNumber(), kRegistryNumberFirst + 3);
}

TEST_F(LayerFunctionsTest, RemovingALayerCollectsItsPartsUserIdsAndRemovesThem) {
  const int32_t a = CreateLayer(0);
  const int32_t b = CreateLayer(a);
  // New parts join the active layer (b).
  Call("SetPartsUserID", h.Args().Int(500).Int(7).Int(70));
  Call("SetPartsUserID", h.Args().Int(501).Int(9).Int(90));
  Call("SetPartsAlpha", h.Args().Int(502).Int(1));  // no id: -1
  EXPECT_EQ(Remove(b), (std::vector<int32_t>{7, 9, -1}));
  for (int32_t number : {500, 501, 502, b})
    EXPECT_FALSE(Exists(number)) << number;
  EXPECT_EQ(Roots(), std::vector<int32_t>{a});
}

TEST_F(LayerFunctionsTest, APushThatCannotBeMadeGivesItsNumbersBack) {
  common::CIDManager& numbers = Stack().Registry().NumberAllocator();
  // Every number but the last taken.
  const int32_t last = kRegistryNumberEnd - 1;
  for (int32_t n = kRegistryNumberFirst; n < last; ++n)
    numbers.MarkUsed(n);
  EXPECT_EQ(CreateLayer(0), -1);
  EXPECT_EQ(Int("GetLayerCount"), 0);
  EXPECT_EQ(Int("AllocatePartsNumber"), last);
  EXPECT_EQ(Int("AllocatePartsNumber"), -1);
}

TEST_F(LayerFunctionsTest, TheTenThousandthLayerIsTheLast) {
  for (int32_t i = 0; i < int32_t(kMaxPushedLayers); ++i)
    Stack().PushController(100000 + 2 * i, 100001 + 2 * i, -1);
  ASSERT_EQ(Int("GetLayerCount"), int32_t(kMaxPushedLayers));
  const int32_t next = Int("AllocatePartsNumber");
  Call("RemoveParts", h.Args().Int(next));  // nothing to remove: only the number is given back
  Stack().Registry().NumberAllocator().Free(next);
  EXPECT_EQ(CreateLayer(0), -1);
  EXPECT_EQ(Int("GetLayerCount"), int32_t(kMaxPushedLayers));
  EXPECT_EQ(Int("AllocatePartsNumber"), next);
}

TEST_F(LayerFunctionsTest, TheSuspendCountNestsAndNeverFallsBelowZero) {
  struct SStep {
    const char* function;
    int32_t depth;
  };
  const SStep steps[] = {{"ResumeInput", 0},  {"SuspendInput", 1}, {"SuspendInput", 2}, {"ResumeInput", 1},
                         {"ResumeInput", 0},  {"ResumeInput", 0}};
  for (const SStep& step : steps) {
    Call(step.function);
    EXPECT_EQ(Stack().GetInputSuspendCount(), step.depth) << step.function;
    EXPECT_EQ(Stack().GetBaseController()->Input().IsEnabled(), step.depth == 0) << step.function;
  }
  // A layer made at 0 takes input; one made while suspended starts
  // suspended, and both take input again once the count is back at 0.
  const int32_t open = CreateLayer(0);
  EXPECT_TRUE(Stack().FindController(open)->Input().IsEnabled());
  Call("SuspendInput");
  const int32_t root = CreateLayer(0);
  EXPECT_FALSE(Stack().FindController(root)->Input().IsEnabled());
  EXPECT_FALSE(Stack().FindController(open)->Input().IsEnabled());
  Call("ResumeInput");
  EXPECT_TRUE(Stack().FindController(root)->Input().IsEnabled());
  EXPECT_TRUE(Stack().FindController(open)->Input().IsEnabled());

  Call("SetInputEnabled", h.Args().Bool(false));
  EXPECT_EQ(Int("IsInputEnabled"), 0);
  Call("SetInputEnabled", h.Args().Bool(true));
  EXPECT_EQ(Int("IsInputEnabled"), 1);
}

TEST_F(LayerFunctionsTest, TheClickSoundAndTheActiveComponent) {
  EXPECT_EQ(Text("GetLayerClickSound"), "");
  Call("SetLayerClickSound", h.Args().String("click"));
  EXPECT_EQ(Text("GetLayerClickSound"), "click");
  EXPECT_EQ(Int("GetActiveComponent"), 0);
  EXPECT_EQ(Int("GetActiveLayerHitParts"), 0);
}

}  // namespace
}  // namespace partstest
