// The plain face drawer: the step lists it appends to a state's construction
// sprite for each face (gradient, then the two-pixel frame when both sides
// are at least 8), the marks and their shift in the down variants, and the
// changed flag.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "parts/construction/constructionsprite.h"
#include "parts/core/llparts.h"
#include "parts/gui/plaincg.h"

namespace {

using namespace partsengine;

// One step as the tests compare it: kind, x, y, (x2, y2 or width, height)
// and the first colour.
struct SPlainCGStep {
  // a and b hold the end point for kind 30 lines and the size for every other kind, as Brief fills
  // them.
  int32_t kind, x, y, a, b, r, g, bl;
  bool operator==(const SPlainCGStep&) const = default;
};

// gtest prints mismatched steps with this operator, so a failed comparison shows their values.
std::ostream& operator<<(std::ostream& out, const SPlainCGStep& s) {
  return out << "{" << s.kind << ", " << s.x << "," << s.y << ", " << s.a << "," << s.b << ", " << s.r << "," << s.g
             << "," << s.bl << "}";
}

class PlainCGTest : public testing::Test {
protected:
  // The holder owns one low-level parts numbered 1 with no collaborators, and every routine draws
  // onto its states.
  PlainCGTest() { holder.Attach(new CLLParts(1, nullptr, nullptr, nullptr, nullptr)); }

  // The steps a routine appends at the size on state 1.
  std::vector<CConstructionProcess> Run(CGUIPlainCG::Routine routine, int32_t width, int32_t height) {
    // The state is made a construction sprite and its steps are cleared first, because
    // AddConstruction appends and earlier runs would otherwise stay in the list.
    holder->SetSpriteType(kSpriteTypeConstruction, 1);
    static_cast<CConstructionSprite*>(holder->GetSlot(1).Get())->ClearSteps();
    // Every face in these runs is drawn from a base of 200 on each channel.
    CGUIPlainCG drawer(200, 200, 200);
    drawer.SetRoutine(routine);
    drawer.AddConstruction(*holder.Get(), width, height, 1);
    SpritePtr slot = holder->GetSlot(1);
    EXPECT_EQ(slot->GetType(), kSpriteTypeConstruction);
    return static_cast<CConstructionSprite*>(slot.Get())->GetSteps().Steps();
  }

  // Kind 30 steps are read as a line from DestRect[0..1] to DestRect[2..3]; other kinds as an
  // origin plus the size in DestRect[4..5].
  static SPlainCGStep Brief(const CConstructionProcess& s) {
    if (s.Command == 30)
      return {30, s.DestRect[0], s.DestRect[1], s.DestRect[2], s.DestRect[3], s.Color1[0], s.Color1[1], s.Color1[2]};
    return {s.Command,     s.DestRect[0], s.DestRect[1], s.DestRect[4],
            s.DestRect[5], s.Color1[0],   s.Color1[1],   s.Color1[2]};
  }

  common::CInterfacePtr<CLLParts> holder;
};

TEST_F(PlainCGTest, TheFiveFacesAt200x30) {
  struct SFaceCase {
    const char* what;
    CGUIPlainCG::Routine routine;
    int32_t top, bottom, light, dark;
  };
  // Offsets from the base 200 are: normal top +10, bottom -10, light +40, dark -90; on-cursor +40,
  // +20, +40, -90; down 0, -20, -50, +40; pressed on-cursor +30, +10, -50, +40; disabled +40, +30,
  // +30, +40.
  const SFaceCase faces[] = {
      {"normal", &CGUIPlainCG::DrawNormal, 210, 190, 240, 110},
      {"on-cursor", &CGUIPlainCG::DrawOnCursor, 240, 220, 240, 110},
      {"down", &CGUIPlainCG::DrawDown, 200, 180, 150, 240},
      {"pressed on-cursor", &CGUIPlainCG::DrawPressedOnCursor, 230, 210, 150, 240},
      {"disabled", &CGUIPlainCG::DrawDisabled, 240, 230, 230, 240},
  };
  for (const SFaceCase& f : faces) {
    const std::vector<CConstructionProcess> steps = Run(f.routine, 200, 30);
    // There are seven steps: the kind 9 gradient over the whole face, then six frame steps.
    ASSERT_EQ(steps.size(), 7u) << f.what;
    EXPECT_EQ(steps[0].Command, 9) << f.what;
    EXPECT_EQ(steps[0].DestRect[4], 200) << f.what;
    EXPECT_EQ(steps[0].DestRect[5], 30) << f.what;
    EXPECT_EQ((std::vector<int32_t>{steps[0].Color1[0], steps[0].Color1[1], steps[0].Color1[2], steps[0].Color2[0],
                                    steps[0].Color2[1], steps[0].Color2[2]}),
              (std::vector<int32_t>{f.top, f.top, f.top, f.bottom, f.bottom, f.bottom}))
        << f.what;
    std::vector<SPlainCGStep> frame;
    for (size_t i = 1; i < steps.size(); ++i)
      frame.push_back(Brief(steps[i]));
    const int32_t l = f.light, d = f.dark;
    // The frame is two 2-pixel bands (kind 10), light at y = 0 and dark at y = 30 - 2 = 28; then
    // come single-pixel lines, columns 0 and 1 in light and 198 and 199 in dark, each starting
    // below the top band.
    EXPECT_EQ(frame, (std::vector<SPlainCGStep>{{10, 0, 0, 200, 2, l, l, l},
                                         {10, 0, 28, 200, 2, d, d, d},
                                         {30, 0, 2, 0, 28, l, l, l},
                                         {30, 1, 2, 1, 27, l, l, l},
                                         {30, 198, 2, 198, 27, d, d, d},
                                         {30, 199, 1, 199, 27, d, d, d}}))
        << f.what;
  }
}

// Colours come from scripts: the faces' offsets saturate at the ends of the
// range instead of overflowing.
TEST_F(PlainCGTest, FaceOffsetsSaturateAtTheEndsOfTheRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  holder->SetSpriteType(kSpriteTypeConstruction, 1);
  // The base channels are the int32 maximum, the int32 minimum and 5.
  CGUIPlainCG drawer(kMax, kMin, 5);
  drawer.SetRoutine(&CGUIPlainCG::DrawNormal);
  drawer.AddConstruction(*holder.Get(), 200, 30, 1);
  const auto& steps = static_cast<CConstructionSprite*>(holder->GetSlot(1).Get())->GetSteps().Steps();
  ASSERT_EQ(steps.size(), 7u);
  // Top +10, bottom -10, light +40, dark -90 on (max, min, 5).
  EXPECT_EQ((std::vector<int32_t>{steps[0].Color1[0], steps[0].Color1[1], steps[0].Color1[2], steps[0].Color2[0],
                                  steps[0].Color2[1], steps[0].Color2[2]}),
            (std::vector<int32_t>{kMax, kMin + 10, 15, kMax - 10, kMin, -5}));
  // Saturation happens only at the int32 ends: max + 40 stays max, min + 40 is exact, and the dark
  // band's 5 - 90 = -85 stays negative rather than being clamped to a colour range.
  EXPECT_EQ(Brief(steps[1]), (SPlainCGStep{10, 0, 0, 200, 2, kMax, kMin + 40, 45}));
  EXPECT_EQ(Brief(steps[2]), (SPlainCGStep{10, 0, 28, 200, 2, kMax - 90, kMin, -85}));
}

TEST_F(PlainCGTest, TheFrameNeedsBothSidesAtLeastEight) {
  // At 8 x 8 the left light line runs over y 2..6 (8 - 2), and the outer right dark line at x = 7
  // runs over y 1..5.
  const std::vector<CConstructionProcess> square = Run(&CGUIPlainCG::DrawNormal, 8, 8);
  ASSERT_EQ(square.size(), 7u);
  // Lines of 4 to 6 pixels on the sides.
  EXPECT_EQ(Brief(square[3]), (SPlainCGStep{30, 0, 2, 0, 6, 240, 240, 240}));
  EXPECT_EQ(Brief(square[6]), (SPlainCGStep{30, 7, 1, 7, 5, 110, 110, 110}));
  // With either side under 8, including 1 x 1, only the gradient step is written.
  for (auto [w, h] : {std::pair{7, 8}, std::pair{8, 7}, std::pair{1, 1}}) {
    const std::vector<CConstructionProcess> steps = Run(&CGUIPlainCG::DrawNormal, w, h);
    ASSERT_EQ(steps.size(), 1u) << w << "x" << h;
    EXPECT_EQ(steps[0].Command, 9);
  }
}

TEST_F(PlainCGTest, MarksAfterTheFaceShiftedInTheDownVariants) {
  struct SMarkCase {
    const char* what;
    CGUIPlainCG::Routine normal, down, disabled;
    int32_t disabledGrey;
  };
  const SMarkCase marks[] = {
      {"up", &CGUIPlainCG::DrawUpArrowNormal, &CGUIPlainCG::DrawUpArrowDown, &CGUIPlainCG::DrawUpArrowDisabled, 180},
      {"down", &CGUIPlainCG::DrawDownArrowNormal, &CGUIPlainCG::DrawDownArrowDown, &CGUIPlainCG::DrawDownArrowDisabled,
       180},
      {"left", &CGUIPlainCG::DrawLeftArrowNormal, &CGUIPlainCG::DrawLeftArrowDown, &CGUIPlainCG::DrawLeftArrowDisabled,
       180},
      {"right", &CGUIPlainCG::DrawRightArrowNormal, &CGUIPlainCG::DrawRightArrowDown,
       &CGUIPlainCG::DrawRightArrowDisabled, 180},
      {"check", &CGUIPlainCG::DrawCheckNormal, &CGUIPlainCG::DrawCheckDown, &CGUIPlainCG::DrawCheckDisabled, 0},
  };
  for (const SMarkCase& m : marks) {
    // The three variants of each mark are drawn at 20 x 20 and compared step by step after the
    // seven face steps.
    const std::vector<CConstructionProcess> normal = Run(m.normal, 20, 20);
    const std::vector<CConstructionProcess> down = Run(m.down, 20, 20);
    const std::vector<CConstructionProcess> disabled = Run(m.disabled, 20, 20);
    ASSERT_GT(normal.size(), 7u) << m.what;
    ASSERT_EQ(down.size(), normal.size()) << m.what;
    ASSERT_EQ(disabled.size(), normal.size()) << m.what;
    // Each mark step is a black kind 30 line; in the down variant both ends move one pixel right
    // and down, and the disabled variant draws it in grey 180 for arrows and 0 for the check.
    for (size_t i = 7; i < normal.size(); ++i) {
      SPlainCGStep n = Brief(normal[i]);
      SPlainCGStep d = Brief(down[i]);
      EXPECT_EQ(n.kind, 30) << m.what;
      EXPECT_EQ((std::vector<int32_t>{n.r, n.g, n.bl}), (std::vector<int32_t>{0, 0, 0})) << m.what;
      EXPECT_EQ((std::vector<int32_t>{d.x, d.y, d.a, d.b}), (std::vector<int32_t>{n.x + 1, n.y + 1, n.a + 1, n.b + 1}))
          << m.what << " step " << i;
      const SPlainCGStep g = Brief(disabled[i]);
      EXPECT_EQ((std::vector<int32_t>{g.r, g.g, g.bl}),
                (std::vector<int32_t>{m.disabledGrey, m.disabledGrey, m.disabledGrey}))
          << m.what;
    }
  }
  // The up triangle on 20 x 20: rows 6..13, the apex a point at the top and
  // the base 8 pixels wide at the bottom.
  const std::vector<CConstructionProcess> up = Run(&CGUIPlainCG::DrawUpArrowNormal, 20, 20);
  // Eight rows, one step each, follow the seven face steps; step 14 is the base, drawn from x 14
  // back to x 6.
  ASSERT_EQ(up.size(), 7u + 8u);
  EXPECT_EQ(Brief(up[7]), (SPlainCGStep{30, 10, 6, 10, 6, 0, 0, 0}));
  EXPECT_EQ(Brief(up[14]), (SPlainCGStep{30, 14, 13, 6, 13, 0, 0, 0}));
  // The down face without a mark shifts nothing.
  const std::vector<CConstructionProcess> face = Run(&CGUIPlainCG::DrawDown, 20, 20);
  // The top band of the bare down face keeps the origin and uses light 200 - 50 = 150.
  EXPECT_EQ(Brief(face[1]), (SPlainCGStep{10, 0, 0, 20, 2, 150, 150, 150}));
}

TEST_F(PlainCGTest, TheCheckMarkStrokes) {
  // 20 x 20: the mark box is (4, 4, 12, 12); a short stroke of 3 columns and
  // a long one of 8, each column 2 pixels long.
  const std::vector<CConstructionProcess> steps = Run(&CGUIPlainCG::DrawCheckNormal, 20, 20);
  // There is one step per column: 3 for the short stroke and 8 for the long one.
  ASSERT_EQ(steps.size(), 7u + 3u + 8u);
  // The short stroke starts at x = 4 over y 10..12; step 10, the first of the long stroke, is x =
  // 7 over y 13..15, and the last, step 17, is x = 14 over y 6..8, so the long stroke climbs to
  // the right.
  EXPECT_EQ(Brief(steps[7]), (SPlainCGStep{30, 4, 10, 4, 12, 0, 0, 0}));
  EXPECT_EQ(Brief(steps[10]), (SPlainCGStep{30, 7, 13, 7, 15, 0, 0, 0}));
  EXPECT_EQ(Brief(steps[17]), (SPlainCGStep{30, 14, 6, 14, 8, 0, 0, 0}));
}

TEST_F(PlainCGTest, TheRoutineAndTheChangedFlag) {
  CGUIPlainCG drawer(200, 200, 200);
  // A new drawer has no routine and no change mark.
  EXPECT_FALSE(drawer.IsChanged());
  drawer.SetRoutine(&CGUIPlainCG::DrawNormal);
  EXPECT_TRUE(drawer.IsChanged());
  // AddConstruction draws and clears the mark, and setting the same routine afterwards leaves it
  // clear.
  drawer.AddConstruction(*holder.Get(), 20, 20, 1);
  EXPECT_FALSE(drawer.IsChanged());
  drawer.SetRoutine(&CGUIPlainCG::DrawNormal);  // the same routine: no change
  EXPECT_FALSE(drawer.IsChanged());

  // Without a routine: nothing added, changed cleared all the same.
  CGUIPlainCG bare(200, 200, 200);
  bare.SetRoutine(&CGUIPlainCG::DrawNormal);
  // Going from DrawNormal to null still counts as a change.
  bare.SetRoutine(nullptr);
  ASSERT_TRUE(bare.IsChanged());
  bare.AddConstruction(*holder.Get(), 20, 20, 2);
  EXPECT_FALSE(bare.IsChanged());
  // Without a routine, state 2 is not made a construction sprite at all.
  EXPECT_NE(holder->GetSpriteType(2), kSpriteTypeConstruction);
}

}  // namespace
