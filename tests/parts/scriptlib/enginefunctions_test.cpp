// "PartsEngine" engine-wide functions through the dispatcher: the engine's
// own ids, the sub scene, the drawn bounds of a missing parts, and the
// idle busy test.
#include <gtest/gtest.h>

#include <vector>

#include "parts/gui/messagewindow.h"
#include "tests/parts/scriptlib/scriptengine.h"

namespace partstest {
namespace {

using namespace partsengine;

// EngineFunctionsTest adds nothing to ScriptEngineTest; every case drives the library only through
// the fixture's Int, Call, Engine and Exists helpers.
class EngineFunctionsTest : public ScriptEngineTest {};

TEST_F(EngineFunctionsTest, EngineIdsAreTheLowestFreeAndComeBack) {
  EXPECT_EQ(Int("AllocateEngineId"), 1);
  EXPECT_EQ(Int("AllocateEngineId"), 2);
  EXPECT_EQ(Int("AllocateEngineId"), 3);
  Call("ReleaseEngineId", h.Args().Int(2));
  // After 1, 2 and 3 are handed out, releasing 2 frees it, while releasing 0 and -5 frees nothing,
  // so the next allocation returns 2 again and the one after skips the taken 3 and gives 4.
  Call("ReleaseEngineId", h.Args().Int(0));
  Call("ReleaseEngineId", h.Args().Int(-5));
  EXPECT_EQ(Int("AllocateEngineId"), 2);
  EXPECT_EQ(Int("AllocateEngineId"), 4);
}

TEST_F(EngineFunctionsTest, ASubSceneMessageWindowTakesAFontColourAndKeepsTheRestOfItsFont) {
  // Every colour call passes 99 as the last argument; the parts number picks a sub scene
  // component, and the main scene is not involved.
  auto colour = [&](int32_t parts, int32_t r, int32_t g, int32_t b) {
    Call("SetSubSceneMessageWindowFontColor", h.Args().Int(parts).Int(r).Int(g).Int(b).Int(99));
  };
  colour(7, 1, 2, 3);
  // Setting a colour on a number with no sub scene component does not create one.
  EXPECT_EQ(Engine().FindSubSceneComponent(7), nullptr) << "never made";

  std::shared_ptr<CGUIComponent> window = Engine().SubScene().Stack().GetOrCreateComponent(7);
  window->SetType(kPartsTypeMessageWindow, 1);
  auto& model = dynamic_cast<CGUIMessageWindowView&>(*window->GetView()).Model();
  model.SetTextProperty(3, 24, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60);
  // The channels are clamped to 0..255, so 300 becomes 255, -4 becomes 0, and 128 is kept; alpha
  // reads 255, and the font type, size, weight, edge width and edge colour set just above are
  // unchanged.
  colour(7, 300, -4, 128);
  const textsurface::CTextSurfaceProperty& font = model.GetTextProperty();
  EXPECT_EQ(font.color.r, 255);
  EXPECT_EQ(font.color.g, 0);
  EXPECT_EQ(font.color.b, 128);
  EXPECT_EQ(font.color.a, 255);
  EXPECT_EQ(font.fontType, 3);
  EXPECT_EQ(font.fontSize, 24);
  EXPECT_EQ(font.weight, 1.5f);
  EXPECT_EQ(font.edgeWidth, 2.0f);
  EXPECT_EQ(font.edgeColor.g, 50);

  // A parts of another type is left alone.
  std::shared_ptr<CGUIComponent> plain = Engine().SubScene().Stack().GetOrCreateComponent(8);
  colour(8, 1, 2, 3);
  // Component 8 never gets a type, so the colour call leaves its view as something other than a
  // message window.
  EXPECT_EQ(dynamic_cast<CGUIMessageWindowView*>(plain->GetView()), nullptr);
}

TEST_F(EngineFunctionsTest, TheSubSceneIsShownIntoNeverMadeAndRecreatedEmpty) {
  // Hiding a component that was never made creates nothing.
  Call("SetSubScenePartsShow", h.Args().Int(6).Bool(false));
  EXPECT_EQ(Engine().FindSubSceneComponent(6), nullptr);
  Engine().SubScene().Stack().GetOrCreateComponent(6);
  Call("SetSubScenePartsShow", h.Args().Int(6).Bool(false));
  EXPECT_FALSE(Engine().FindSubSceneComponent(6)->Model().shown);
  EXPECT_FALSE(Exists(6));  // the main scene has none
  // RecreateSubScene drops component 6 but leaves the new sub scene with a base controller.
  Call("RecreateSubScene");
  EXPECT_EQ(Engine().FindSubSceneComponent(6), nullptr);
  EXPECT_NE(Engine().SubScene().Stack().GetBaseController(), nullptr);
}

TEST_F(EngineFunctionsTest, BoundsOfAMissingPartsAreZeroAndMakeNothing) {
  std::vector<SSlot> slots;
  hllharness::CArgBuilder args = h.Args();
  args.Int(30);
  // Each of the four bound slots starts at -7, so reading 0 proves the getter wrote every one.
  for (int i = 0; i < 4; ++i) {
    slots.push_back(h.NewIntVariable(-7));
    args.RefInt(slots.back());
  }
  args.Int(1);
  Call("GetPartsDrawBounds", args);
  for (SSlot slot : slots)
    EXPECT_EQ(h.ReadSlot(slot), 0);
  EXPECT_FALSE(Exists(30));
  // State 7 names no slot, so HitTestParts answers 0 and, like the bounds getter, creates no
  // parts.
  EXPECT_EQ(Int("HitTestParts", h.Args().Int(30).Int(0).Int(0).Int(7)), 0);
  EXPECT_FALSE(Exists(30));  // no slot: no parts made
  EXPECT_EQ(Int("IsPartsEngineLoading"), 0);
}

}  // namespace
}  // namespace partstest
