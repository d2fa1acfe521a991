/*
 * Drives the text component through its script-library entry point. Each test creates the
 * component and gives it services under the code name "code.ain", then calls
 * TextSurfaceManagerDispatcher through the HLL harness. The harness builds argument lists, holds
 * int variables for reference arguments and reads them back. Index 0 measures a text and returns a
 * bool, and indices 1 and -1 return a value of no type.
 */
#include "graphics/text/textsurfacelibrary.h"

#include <gtest/gtest.h>

#include "graphics/text/textsurfacemanager.h"
#include "tests/graphics/text/textfixture.h"
#include "tests/support/hllharness.h"

namespace {

class TextLibrary : public texttest::CTextTest {
protected:
  void SetUp() override {
    CTextTest::SetUp();
    // The component is created before its factory and pixel engine are given; if either step
    // fails, the test stops in setup.
    ASSERT_TRUE(textsurface::CreateComponent());
    ASSERT_TRUE(textsurface::InitializeServices("code.ain", texttest::MakeFactory(), texttest::MakeGraph()));
  }
  void TearDown() override {
    // Destroying the component before the game folder is restored leaves the next test with
    // nothing created.
    textsurface::DestroyComponent();
    CTextTest::TearDown();
  }
};

TEST_F(TextLibrary, MeasuresTheFirstCharacter) {
  struct SCase {
    std::string text;
    int32_t type, size, red, green, blue;
    float weight, edge;
    bool exact;
    int32_t width;
  } cases[] = {
      {"A", 0, 16, 255, 255, 255, 0, 0, true, 8},
      {texttest::kHiraganaA, 0, 24, 0, 0, 0, 0, 1.0f, true, 26},
      {texttest::kHiraganaA, 0, 24, -5, 300, 128, 0, 1.0f, true, 26},  // colours are clamped, widths unchanged
      {"A", 1, 16, 0, 0, 0, 1.5f, 0, true, 12},
      {"A", 256, 16, 0, 0, 0, 0, 0, false, 8},  // no pack: the fallback width
  };
  hllharness::CHLLHarness h;
  for (const SCase& c : cases) {
    // Each case gets a new slot starting at -1, so a width left over from an earlier case can
    // never match.
    const hllharness::SSlot slot = h.NewIntVariable(-1);
    auto args = h.Args()
                    .String(c.text)
                    .RefInt(slot)
                    .Int(c.type)
                    .Int(c.size)
                    .Int(c.red)
                    .Int(c.green)
                    .Int(c.blue)
                    .Float(c.weight)
                    .Float(c.edge)
                    .Int(-1)
                    .Int(999)
                    .Int(0)
                    .Build();
    // The widths follow the creater's rule: 24 plus twice edge 1 is 26, and 8 plus twice weight
    // 1.5 rounded up is 12; type 256, with no pack in the folder, returns false with the fallback
    // width 8.
    qeb43vm::CHLLValue result = h.Call(TextSurfaceManagerDispatcher, 0, args);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool) << c.text;
    EXPECT_EQ(result.GetValue(), c.exact ? 1 : 0) << c.text;
    EXPECT_EQ(h.ReadSlot(slot), c.width) << c.text << " " << c.size;
  }
}

TEST_F(TextLibrary, OtherIndicesAndMissingSlots) {
  hllharness::CHLLHarness h;
  auto none = h.Args().String("A").Build();
  EXPECT_EQ(h.Call(TextSurfaceManagerDispatcher, 1, none).GetType(), qeb43vm::kTypeNone);
  EXPECT_EQ(h.Call(TextSurfaceManagerDispatcher, -1, none).GetType(), qeb43vm::kTypeNone);
  // No int slot behind the reference: nothing to write into, false.
  auto noSlot = h.Args().String("A").RefInt({-1, 0}).Int(0).Int(16).Build();
  qeb43vm::CHLLValue result = h.Call(TextSurfaceManagerDispatcher, 0, noSlot);
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_STREQ(::TextSurfaceManagerLibrary().name, "TextSurfaceManager");
  // One row, matching index 0, the only index that returns a value here.
  EXPECT_EQ(::TextSurfaceManagerLibrary().rows.size(), 1u);
}

}  // namespace
