// Fonts and colours as the "PartsEngine" families pass them: the ten font
// values in the script's order become the text property (whose Construct
// takes the edge width before the edge colour), and a font getter writes its
// ten references all or nothing.
#include "parts/scriptlib/scriptvalues.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/parts/scriptlib/partscall.h"

namespace partsengine {
namespace {

using namespace partstest;

TEST(ScriptValues, TheTenFontValuesKeepTheScriptsOrderAndColoursAreClamped) {
  const textsurface::CTextSurfaceProperty font = MakeTextProperty(2, 24, 300, -5, 128, 1.5f, 10, 20, 999, 3.25f);
  EXPECT_EQ(font.fontType, 2);
  EXPECT_EQ(font.fontSize, 24);
  EXPECT_EQ(font.color, ClampedColor(255, 0, 128));
  EXPECT_EQ(font.color.a, 255);
  EXPECT_FLOAT_EQ(font.weight, 1.5f);
  EXPECT_EQ(font.edgeColor.r, 10);
  EXPECT_EQ(font.edgeColor.g, 20);
  EXPECT_EQ(font.edgeColor.b, 255);
  EXPECT_EQ(font.edgeColor.a, 255);
  EXPECT_FLOAT_EQ(font.edgeWidth, 3.25f);
}

// Ten variables in the script's order, read back after a getter wrote them.
struct SFontVariables {
  explicit SFontVariables(CHLLHarness& harness) : h(harness) {
    for (int i = 0; i < 10; ++i)
      slots.push_back(i == 5 || i == 9 ? h.NewFloatVariable(-1.0f) : h.NewIntVariable(-1));
  }
  hllharness::CArgBuilder Args(int missing = -1) const {
    hllharness::CArgBuilder args = h.Args();
    for (int i = 0; i < 10; ++i)
      args.Ref(i == 5 || i == 9 ? qeb43vm::kTypeRefFloat : qeb43vm::kTypeRefInt,
               i == missing ? NoVariable() : slots[i]);
    return args;
  }
  std::vector<float> Values() const {
    std::vector<float> values;
    for (int i = 0; i < 10; ++i)
      values.push_back(i == 5 || i == 9 ? SlotFloat(h, slots[i]) : float(h.ReadSlot(slots[i])));
    return values;
  }

  CHLLHarness& h;
  std::vector<SSlot> slots;
};

SFontRefs RefsOf(const std::vector<qeb43vm::CHLLArg>& a) {
  return SFontRefs{CRefInt(a[0]),   CRefInt(a[1]), CRefInt(a[2]), CRefInt(a[3]), CRefInt(a[4]),
                   CRefFloat(a[5]), CRefInt(a[6]), CRefInt(a[7]), CRefInt(a[8]), CRefFloat(a[9])};
}

TEST(ScriptValues, AFontGetterWritesAllTenOrNothing) {
  CHLLHarness h;
  const textsurface::CTextSurfaceProperty font = MakeTextProperty(1, 18, 1, 2, 3, 0.5f, 4, 5, 6, 2.0f);
  const std::vector<float> written = {1, 18, 1, 2, 3, 0.5f, 4, 5, 6, 2.0f};

  SFontVariables all(h);
  std::vector<qeb43vm::CHLLArg> args = all.Args().Build();
  EXPECT_TRUE(RefsOf(args).WriteAllOrNothing(font));
  EXPECT_EQ(all.Values(), written);

  for (int missing : {0, 5, 9}) {
    SFontVariables some(h);
    std::vector<qeb43vm::CHLLArg> short_args = some.Args(missing).Build();
    EXPECT_FALSE(RefsOf(short_args).WriteAllOrNothing(font)) << missing;
    EXPECT_EQ(some.Values(), std::vector<float>(10, -1.0f)) << "reference " << missing << " names no variable";

    // The plain writer skips only the missing one.
    RefsOf(short_args).Write(font);
    std::vector<float> expected = written;
    expected[size_t(missing)] = -1.0f;
    EXPECT_EQ(some.Values(), expected);
  }
}

}  // namespace
}  // namespace partsengine
