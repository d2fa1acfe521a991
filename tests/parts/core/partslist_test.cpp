// The parts registry: blocks by number and their pages, creation and
// removal, the layer number allocator and the tree links between parts.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "parts/core/component.h"
#include "parts/core/controller.h"
#include "parts/core/partslist.h"
#include "tests/support/notices.h"

namespace {

using namespace partsengine;

// A controller stack as far as the registry sees one: new parts join the
// active layer's root.
class CFakeStack : public IMakeGUIComponent {
public:
  // Records every created number, then attaches the new parts under the active layer's root when
  // there is one. The root's model child list is only extended when AttachChild succeeds, so the
  // tree link and the model stay in step.
  void OnComponentCreated(CGUIComponent& component) override {
    created.push_back(component.GetNumber());
    if (!active)
      return;
    CGUIComponent* root = active->GetRoot();
    if (root->TreeLink().AttachChild(component.GetNumber()))
      root->Model().AddChildNumber(component.GetNumber());
  }
  // A parts counts as the active layer root only by pointer identity with the active controller's
  // root; with no active layer, no parts is one.
  bool IsActiveLayerRoot(const CGUIComponent& root) override { return active && active->GetRoot() == &root; }

  // While null, newly created parts are recorded but left without a parent.
  CGUIController* active = nullptr;
  std::vector<int32_t> created;
};

class PartsListTest : public testing::Test {
protected:
  // A layer on two numbers, made while no stack is set.
  std::unique_ptr<CGUIController> MakeLayer(int32_t auxiliary, int32_t root) {
    // The stack is unset while the two layer parts are made, so they are neither recorded in
    // `created` nor attached under another layer's root. It is restored before the controller is
    // built.
    registry.SetControllerStack(nullptr);
    auto aux = registry.GetOrCreateComponent(auxiliary);
    auto r = registry.GetOrCreateComponent(root);
    registry.SetControllerStack(&stack);
    return std::make_unique<CGUIController>(aux, r, &registry, nullptr);
  }
  // FindComponent is dereferenced unchecked, so these helpers need a number that exists.
  int32_t ParentOf(int32_t number) { return registry.FindComponent(number)->Model().parentNumber; }
  std::vector<int32_t> ChildrenOf(int32_t number) { return registry.FindComponent(number)->Model().childNumbers; }
  // Makes `child` a child of `parent` as the script's tree functions do.
  bool Attach(int32_t parent, int32_t child) {
    // The parent is created if missing. A refused attach leaves the model's child list untouched,
    // and the caller gets false.
    auto p = registry.GetOrCreateComponent(parent);
    if (!p->TreeLink().AttachChild(child))
      return false;
    p->Model().AddChildNumber(child);
    return true;
  }

  CFakeStack stack;
  // A registry with no event observer, used by most tests.
  CPartsListTable registry{nullptr, nullptr};
};

// Numbers below 1 create nothing and make no block. Blocks hold 10000 numbers each: 12345 falls in
// the block starting at 10000, which also answers for 19999 but not for 20000. A second request
// returns the same parts and adds no block.
TEST_F(PartsListTest, NumbersBelowOneMakeNothingAndBlocksHoldTenThousand) {
  EXPECT_EQ(registry.GetOrCreateComponent(0), nullptr);
  EXPECT_EQ(registry.GetOrCreateComponent(-5), nullptr);
  EXPECT_EQ(registry.FindComponent(12345), nullptr);
  EXPECT_EQ(registry.GetBlockCount(), 0u);

  auto parts = registry.GetOrCreateComponent(12345);
  ASSERT_NE(parts, nullptr);
  ASSERT_NE(registry.FindList(12345), nullptr);
  EXPECT_EQ(registry.FindList(12345)->GetFirstNumber(), 10000);
  EXPECT_EQ(registry.FindList(19999), registry.FindList(12345));
  EXPECT_EQ(registry.FindList(20000), nullptr);
  std::vector<int32_t> numbers;
  registry.FindList(12345)->CollectNumbers(numbers);
  EXPECT_EQ(numbers, (std::vector<int32_t>{12345}));
  EXPECT_EQ(registry.GetOrCreateComponent(12345), parts);
  EXPECT_EQ(registry.GetBlockCount(), 1u);
}

// Creation order is mixed on purpose; the walk must come back sorted by number across blocks, up
// to 1000010003.
TEST_F(PartsListTest, WalksAreInAscendingBlockOrder) {
  for (int32_t number : {250000, 3, 1000010003, 40000, 2})
    registry.GetOrCreateComponent(number);
  std::vector<int32_t> seen;
  registry.ForEachComponent([&](CGUIComponent& c) { seen.push_back(c.GetNumber()); });
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 40000, 250000, 1000010003}));
}

TEST_F(PartsListTest, ABlocksPagesComeAndGoWithTheirParts) {
  // Slots are made a hundred at a time: parts on several pages of a block
  // and at the largest number walk in order, a page whose parts all went
  // is made again for the next one, and the counts follow.
  const int32_t last = std::numeric_limits<int32_t>::max();
  // The largest int32 is included to check that the top block and its last page still create, walk
  // in order and accept the number again after removal.
  for (int32_t number : {last, 9999, 250, 100, 99, 1})
    registry.GetOrCreateComponent(number);
  auto walk = [&] {
    std::vector<int32_t> seen;
    registry.ForEachComponent([&](CGUIComponent& c) { seen.push_back(c.GetNumber()); });
    return seen;
  };
  EXPECT_EQ(walk(), (std::vector<int32_t>{1, 99, 100, 250, 9999, last}));
  // Removing 1 and 99 empties their page, and removing the largest number empties its block's only
  // parts; three parts remain.
  registry.RemoveComponents({1, 99, last});
  EXPECT_EQ(walk(), (std::vector<int32_t>{100, 250, 9999}));
  EXPECT_EQ(registry.GetComponentCount(), 3);
  EXPECT_EQ(registry.FindComponent(99), nullptr);
  auto again = registry.GetOrCreateComponent(50);
  EXPECT_EQ(registry.FindComponent(50), again);
  EXPECT_NE(registry.GetOrCreateComponent(last), nullptr);
  std::vector<int32_t> numbers;
  // Block 0 lists 50 first even though it was created last, so numbers within a block are
  // collected in ascending order.
  registry.FindList(1)->CollectNumbers(numbers);
  EXPECT_EQ(numbers, (std::vector<int32_t>{50, 100, 250, 9999}));
  registry.Clear();
  EXPECT_EQ(registry.GetComponentCount(), 0);
  EXPECT_TRUE(walk().empty());
}

// Freed layer numbers are reused lowest first: after b is removed, the next allocation returns b,
// and the one after continues at c + 1.
TEST_F(PartsListTest, ARemovedLayerNumberComesBackBeforeHigherOnes) {
  common::CIDManager& numbers = registry.NumberAllocator();
  const int32_t a = numbers.Allocate(), b = numbers.Allocate(), c = numbers.Allocate();
  EXPECT_EQ(a, kRegistryNumberFirst);
  for (int32_t n : {a, b, c})
    registry.GetOrCreateComponent(n);
  registry.RemoveComponents({b});
  EXPECT_EQ(numbers.Allocate(), b);
  EXPECT_EQ(numbers.Allocate(), c + 1);
}

TEST_F(PartsListTest, NewPartsJoinTheActiveLayerAndSeeTheObserver) {
  struct SCount : IEventObserver {
    int events = 0;
    void OnEvent(IEventSender*, const IEventArgs&) override { ++events; }
  } queue;
  // A separate registry with a counting observer: one changed event sent to its parts reaches the
  // observer exactly once.
  CPartsListTable withQueue(&queue, nullptr);
  auto parts = withQueue.GetOrCreateComponent(5);
  SChangedEventArgs changed;
  parts->OnEvent(nullptr, changed);
  EXPECT_EQ(queue.events, 1);

  // The layer parts are made with the stack unset, so `created` ends up holding only 100.
  auto layer = MakeLayer(kRegistryNumberFirst, kRegistryNumberFirst + 1);
  stack.active = layer.get();
  registry.GetOrCreateComponent(100);
  EXPECT_EQ(ParentOf(100), kRegistryNumberFirst + 1);
  EXPECT_EQ(ChildrenOf(kRegistryNumberFirst + 1), (std::vector<int32_t>{100}));
  EXPECT_EQ(stack.created, (std::vector<int32_t>{100}));
}

// With 10 -> 20 -> 30 linked, putting 10 under 30 would close a loop. The attach is refused, one
// error naming the chain from child to parent is raised, and every parent and child list stays as
// it was.
TEST_F(PartsListTest, ACycleIsRefusedWithItsTextAndNothingChanges) {
  ASSERT_TRUE(Attach(10, 20));
  ASSERT_TRUE(Attach(20, 30));
  testsupport::CNoticeCapture notices;
  EXPECT_FALSE(Attach(30, 10));
  EXPECT_EQ(notices.Errors(), (std::vector<std::string>{"パーツの親子関係に循環が発生しました。\n子 10 -> 30 -> 20 -> 10 親"}));
  EXPECT_EQ(ParentOf(10), 0);
  EXPECT_EQ(ParentOf(20), 10);
  EXPECT_EQ(ParentOf(30), 20);
  EXPECT_TRUE(ChildrenOf(30).empty());
}

// A layer's root parts cannot become a child, and that refusal raises no notice. Number 0 is also
// refused, but with an invalid-number notice.
TEST_F(PartsListTest, LayerPartsAndInvalidNumbersAreNoChildren) {
  auto layer = MakeLayer(kRegistryNumberFirst, kRegistryNumberFirst + 1);
  testsupport::CNoticeCapture notices;
  EXPECT_FALSE(Attach(10, kRegistryNumberFirst + 1));
  EXPECT_TRUE(notices.SawNothing());
  EXPECT_FALSE(registry.GetOrCreateComponent(10)->TreeLink().AttachChild(0));
  EXPECT_TRUE(notices.Saw(SJIS("無効なパーツ番号【 0 】です\n")));
}

// The removed parts' children move to the layer root in their original order 53, 51, 52, not
// sorted by number, and each one's parent becomes the root.
TEST_F(PartsListTest, ARemovedPartsLeavesItsChildrenToTheLayerRootInOrder) {
  auto layer = MakeLayer(kRegistryNumberFirst, kRegistryNumberFirst + 1);
  stack.active = layer.get();
  const int32_t root = kRegistryNumberFirst + 1;
  registry.GetOrCreateComponent(50);
  for (int32_t child : {53, 51, 52})
    ASSERT_TRUE(Attach(50, child));
  EXPECT_EQ(ChildrenOf(root), (std::vector<int32_t>{50}));
  registry.RemoveComponents({50});
  EXPECT_EQ(registry.FindComponent(50), nullptr);
  EXPECT_EQ(ChildrenOf(root), (std::vector<int32_t>{53, 51, 52}));
  for (int32_t child : {51, 52, 53})
    EXPECT_EQ(ParentOf(child), root);
}

// Insert positions are clamped. Starting from {61}: index 0 gives {62, 61}, index 99 appends to
// give {62, 61, 63}, and index -4 goes to the front, giving {64, 62, 61, 63}. Reattaching 62
// appends it to the root after 60. Moving 60's remaining children appends 64, 61 and 63 in that
// order.
TEST_F(PartsListTest, MovesToTheLayerRootAndInsertions) {
  auto layer = MakeLayer(kRegistryNumberFirst, kRegistryNumberFirst + 1);
  stack.active = layer.get();
  const int32_t root = kRegistryNumberFirst + 1;
  auto parent = registry.GetOrCreateComponent(60);
  ASSERT_TRUE(Attach(60, 61));
  ASSERT_TRUE(parent->TreeLink().InsertChild(0, 62));
  ASSERT_TRUE(parent->TreeLink().InsertChild(99, 63));
  ASSERT_TRUE(parent->TreeLink().InsertChild(-4, 64));
  EXPECT_EQ(ChildrenOf(60), (std::vector<int32_t>{64, 62, 61, 63}));
  registry.FindComponent(62)->TreeLink().ReattachToLayerRoot();
  EXPECT_EQ(ChildrenOf(60), (std::vector<int32_t>{64, 61, 63}));
  EXPECT_EQ(ParentOf(62), root);
  parent->TreeLink().MoveChildrenToLayerRoot();
  EXPECT_TRUE(ChildrenOf(60).empty());
  EXPECT_EQ(ChildrenOf(root), (std::vector<int32_t>{60, 62, 64, 61, 63}));
}

// Relinking loaded child lists keeps only existing, non-layer, non-cyclic children. From 70's
// list, 999 (missing), the layer number and 70 itself are dropped. 71's list entry 70 is dropped
// because 70 already holds 71. The two cyclic cases each raise one error.
TEST_F(PartsListTest, RelinkDropsMissingLayerAndCyclicChildren) {
  auto layer = MakeLayer(kRegistryNumberFirst, kRegistryNumberFirst + 1);
  auto a = registry.GetOrCreateComponent(70);
  registry.GetOrCreateComponent(71);
  registry.GetOrCreateComponent(72);
  // Loaded lists: 70 names a missing parts, a layer parts and itself;
  // 71 names 70 back.
  a->Model().childNumbers = {71, 999, kRegistryNumberFirst, 70, 72};
  registry.FindComponent(71)->Model().childNumbers = {70};
  testsupport::CNoticeCapture notices;
  a->RelinkChildren();
  EXPECT_EQ(ChildrenOf(70), (std::vector<int32_t>{71, 72}));
  EXPECT_TRUE(ChildrenOf(71).empty());
  EXPECT_EQ(ParentOf(71), 70);
  EXPECT_EQ(ParentOf(72), 70);
  EXPECT_EQ(notices.Errors().size(), 2u);  // 70 under itself, 70 under 71
}

TEST_F(PartsListTest, ClearRemovesOrdinaryPartsBeforeLayersAndLeavesNoBlock) {
  auto first = MakeLayer(kRegistryNumberFirst, kRegistryNumberFirst + 1);
  auto second = MakeLayer(kRegistryNumberFirst + 2, kRegistryNumberFirst + 3);
  stack.active = first.get();
  registry.GetOrCreateComponent(1);
  // 20001 and 30001 put parts into further blocks, so Clear has several blocks to empty.
  registry.GetOrCreateComponent(20001);
  stack.active = second.get();
  registry.GetOrCreateComponent(30001);
  ASSERT_TRUE(Attach(30001, 30002));
  // Clear runs with the stack unset. Destroying the controllers afterwards must not bring back any
  // block.
  registry.SetControllerStack(nullptr);
  registry.Clear();
  EXPECT_EQ(registry.GetBlockCount(), 0u);
  EXPECT_EQ(registry.GetComponentCount(), 0);
  EXPECT_EQ(registry.FindComponent(1), nullptr);
  EXPECT_EQ(registry.FindComponent(kRegistryNumberFirst + 1), nullptr);
  stack.active = nullptr;
  first.reset();
  second.reset();
  EXPECT_EQ(registry.GetBlockCount(), 0u);
}

}  // namespace
