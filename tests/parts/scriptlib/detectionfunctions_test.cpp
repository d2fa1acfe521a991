// "PartsEngine" rectangle detection functions through the dispatcher: the
// rectangle's corners read back as a quad, free corners turning rectangle
// mode off, the surface area, and a slot of another kind retyped.
#include <gtest/gtest.h>

#include <vector>

#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "tests/parts/scriptlib/scriptengine.h"

namespace partstest {
namespace {

using namespace partsengine;

class DetectionFunctionsTest : public ScriptEngineTest {
protected:
  // GetPartsDetectionQuad into eight variables that start at -7.
  std::vector<int32_t> Quad(int32_t parts, int32_t state) {
    std::vector<SSlot> slots;
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    for (int i = 0; i < 8; ++i) {
      slots.push_back(h.NewIntVariable(-7));
      args.RefInt(slots.back());
    }
    args.Int(state);
    Call("GetPartsDetectionQuad", args);
    std::vector<int32_t> out;
    for (SSlot slot : slots)
      out.push_back(h.ReadSlot(slot));
    return out;
  }
  CRectangleDetectionSprite* Sprite(int32_t parts, int32_t state) {
    return Stack().GetPartsView(parts)->GetDetectionSprite(state);
  }
};

TEST_F(DetectionFunctionsTest, ARectangleReadsBackAsItsCornersAndFreeCornersLeaveRectangleMode) {
  EXPECT_EQ(Int("SetPartsDetectionRectSize", h.Args().Int(10).Int(100).Int(50).Int(1)), 1);
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(1)), kPartsTypeRectangleDetection);
  EXPECT_EQ(Quad(10, 1), (std::vector<int32_t>{0, 0, 100, 0, 0, 50, 100, 50}));
  EXPECT_TRUE(Sprite(10, 1)->IsRectangleMode());

  // The same rectangle as free corners.
  Call("SetPartsDetectionQuad", h.Args().Int(10).Int(0).Int(0).Int(100).Int(0).Int(0).Int(50).Int(100).Int(50).Int(1));
  EXPECT_FALSE(Sprite(10, 1)->IsRectangleMode());
  Call("SetPartsDetectionQuad", h.Args().Int(10).Int(1).Int(2).Int(3).Int(4).Int(5).Int(6).Int(7).Int(8).Int(1));
  EXPECT_EQ(Quad(10, 1), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  EXPECT_EQ(Int("SetPartsDetectionSurfaceArea", h.Args().Int(10).Int(1).Int(2).Int(30).Int(40).Int(1)), 1);
  const SSlot x = h.NewIntVariable(0), y = h.NewIntVariable(0), w = h.NewIntVariable(0), hh = h.NewIntVariable(0);
  Call("GetPartsDetectionSurfaceArea", h.Args().Int(10).RefInt(x).RefInt(y).RefInt(w).RefInt(hh).Int(1));
  EXPECT_EQ((std::vector<int32_t>{h.ReadSlot(x), h.ReadSlot(y), h.ReadSlot(w), h.ReadSlot(hh)}),
            (std::vector<int32_t>{1, 2, 30, 40}));
}

TEST_F(DetectionFunctionsTest, AGetterRetypesTheSlotAndNoSlotWritesNothing) {
  // State 2 holds a CG sprite: the getter gives it a default detection
  // sprite, whose corners are all 0.
  EXPECT_EQ(Quad(10, 2), std::vector<int32_t>(8, 0));
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(2)), kPartsTypeRectangleDetection);
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(1)), kPartsTypeCG);
  for (int32_t state : {-1, 4}) {
    EXPECT_EQ(Quad(10, state), std::vector<int32_t>(8, -7)) << state;
    EXPECT_EQ(Int("SetPartsDetectionRectSize", h.Args().Int(10).Int(5).Int(5).Int(state)), 0) << state;
  }
  EXPECT_EQ(Quad(0, 1), std::vector<int32_t>(8, -7));
}

}  // namespace
}  // namespace partstest
