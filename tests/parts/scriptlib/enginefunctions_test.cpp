// "PartsEngine" engine-wide functions through the dispatcher: the engine's
// own ids, the sub scene, the drawn bounds of a missing parts, and the
// idle busy test.
#include <gtest/gtest.h>

#include <vector>

#include "tests/parts/scriptlib/scriptengine.h"

namespace partstest {
namespace {

using namespace partsengine;

class EngineFunctionsTest : public ScriptEngineTest {};

TEST_F(EngineFunctionsTest, EngineIdsAreTheLowestFreeAndComeBack) {
  EXPECT_EQ(Int("AllocateEngineId"), 1);
  EXPECT_EQ(Int("AllocateEngineId"), 2);
  EXPECT_EQ(Int("AllocateEngineId"), 3);
  Call("ReleaseEngineId", h.Args().Int(2));
  Call("ReleaseEngineId", h.Args().Int(0));
  Call("ReleaseEngineId", h.Args().Int(-5));
  EXPECT_EQ(Int("AllocateEngineId"), 2);
  EXPECT_EQ(Int("AllocateEngineId"), 4);
}

TEST_F(EngineFunctionsTest, TheSubSceneIsShownIntoNeverMadeAndRecreatedEmpty) {
  Call("SetSubScenePartsShow", h.Args().Int(6).Bool(false));
  EXPECT_EQ(Engine().FindSubSceneComponent(6), nullptr);
  Engine().SubScene().Stack().GetOrCreateComponent(6);
  Call("SetSubScenePartsShow", h.Args().Int(6).Bool(false));
  EXPECT_FALSE(Engine().FindSubSceneComponent(6)->Model().shown);
  EXPECT_FALSE(Exists(6));  // the main scene has none
  Call("RecreateSubScene");
  EXPECT_EQ(Engine().FindSubSceneComponent(6), nullptr);
  EXPECT_NE(Engine().SubScene().Stack().GetBaseController(), nullptr);
}

TEST_F(EngineFunctionsTest, BoundsOfAMissingPartsAreZeroAndMakeNothing) {
  std::vector<SSlot> slots;
  hllharness::CArgBuilder args = h.Args();
  args.Int(30);
  for (int i = 0; i < 4; ++i) {
    slots.push_back(h.NewIntVariable(-7));
    args.RefInt(slots.back());
  }
  args.Int(1);
  Call("GetPartsDrawBounds", args);
  for (SSlot slot : slots)
    EXPECT_EQ(h.ReadSlot(slot), 0);
  EXPECT_FALSE(Exists(30));
  EXPECT_EQ(Int("HitTestParts", h.Args().Int(30).Int(0).Int(0).Int(7)), 0);
  EXPECT_FALSE(Exists(30));  // no slot: no parts made
  EXPECT_EQ(Int("IsPartsEngineLoading"), 0);
}

}  // namespace
}  // namespace partstest
