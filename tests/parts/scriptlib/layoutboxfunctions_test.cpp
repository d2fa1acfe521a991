// "PartsEngine" layout box functions through the dispatcher: each setter
// read back with the changed mark set only on a change, the low 8 bits of
// the type and the anchor, the anchor the box really places by, and the
// answers for a number below 1.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "parts/core/partsnumber.h"
#include "parts/gui/layoutbox.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

constexpr int32_t kLayoutBoxParts = 40;

class LayoutBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  CGUILayoutBoxModel& Model() { return Widget<CGUILayoutBoxView>(kLayoutBoxParts, kPartsTypeLayoutBox).Model(); }
  int32_t Get(const char* getter, int32_t parts = kLayoutBoxParts) { return Int(getter, h.Args().Int(parts)); }
  void Set(const char* setter, int32_t value) { Call(setter, h.Args().Int(kLayoutBoxParts).Int(value)); }
  void Wrap(bool wrap, float size) { Call("SetLayoutBoxWrap", h.Args().Int(kLayoutBoxParts).Bool(wrap).Float(size)); }
  void Padding(int32_t a, int32_t b, int32_t c, int32_t d) {
    Call("SetLayoutBoxPadding", h.Args().Int(kLayoutBoxParts).Int(a).Int(b).Int(c).Int(d));
  }
  std::string Paddings() {
    std::string out;
    for (const char* getter :
         {"GetLayoutBoxPadding1", "GetLayoutBoxPadding2", "GetLayoutBoxPadding3", "GetLayoutBoxPadding4"})
      out += std::to_string(Get(getter)) + " ";
    return out;
  }
};

TEST_F(LayoutBoxFunctionsTest, SettersStoreAndMarkTheModelOnlyOnAChange) {
  // A parts that showed a CG is given the layout box view.
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(kLayoutBoxParts).String("abc").Int(1)), 1);
  EXPECT_EQ(Get("GetLayoutBoxType"), 1) << "a fresh box stacks top to bottom";
  EXPECT_EQ(ViewCode(kLayoutBoxParts), kPartsTypeLayoutBox);

  struct SLayoutCase {
    const char* what;
    std::function<void()> set;
    std::function<std::string()> read;
    std::string expected;
  };
  const SLayoutCase cases[] = {
      {"type, low 8 bits", [&] { Set("SetLayoutBoxType", 0x102); },
       [&] { return std::to_string(Get("GetLayoutBoxType")); }, "2"},
      {"anchor, low 8 bits", [&] { Set("SetLayoutBoxAlignment", 0x309); },
       [&] { return std::to_string(Model().GetArrangement()); }, "9"},
      {"wrap", [&] { Wrap(true, 150.5f); },
       [&] {
         return std::to_string(Get("IsLayoutBoxWrap")) + " " +
                std::to_string(Float("GetLayoutBoxWrapSize", h.Args().Int(kLayoutBoxParts)));
       },
       "1 150.500000"},
      {"the same flag with another size stores the size", [&] { Wrap(true, 80.0f); },
       [&] { return std::to_string(Float("GetLayoutBoxWrapSize", h.Args().Int(kLayoutBoxParts))); }, "80.000000"},
      {"rate flag", [&] { Call("SetLayoutBoxWrapSizeIsRate", h.Args().Int(kLayoutBoxParts).Bool(true)); },
       [&] { return std::to_string(Get("IsLayoutBoxWrapSizeRate")); }, "1"},
      {"paddings", [&] { Padding(1, -2, 3, 400); }, [&] { return Paddings(); }, "1 -2 3 400 "},
  };
  for (const SLayoutCase& c : cases) {
    Model().SetChanged(false);
    c.set();
    EXPECT_EQ(c.read(), c.expected) << c.what;
    EXPECT_TRUE(Model().IsChanged()) << c.what;
    Model().SetChanged(false);
    c.set();
    EXPECT_FALSE(Model().IsChanged()) << c.what << " again";
  }
  // One padding of four differing stores all four.
  Padding(1, -2, 3, 5);
  EXPECT_EQ(Paddings(), "1 -2 3 5 ");
  EXPECT_TRUE(Model().IsChanged());
}

TEST_F(LayoutBoxFunctionsTest, TheAlignmentReadsAsOneWhereTheStackCannotHoldIt) {
  struct SAlignCase {
    int32_t type;
    bool wrap;
    int32_t stored;
    int32_t effective;
  };
  const SAlignCase cases[] = {
      // Top to bottom: a centre or side across the column is not kept.
      {1, false, 5, 1}, {1, false, 4, 1}, {1, false, 6, 1}, {1, false, 2, 2}, {1, false, 8, 8},
      {1, false, 9, 9}, {1, true, 2, 1}, {1, true, 8, 1}, {1, true, 3, 3}, {1, true, 7, 7},
      // Left to right: the same across the row.
      {2, false, 2, 1}, {2, false, 5, 1}, {2, false, 8, 1}, {2, false, 4, 4}, {2, false, 6, 6},
      {2, true, 4, 1}, {2, true, 6, 1}, {2, true, 9, 9}, {2, true, 2, 1},
      // Free placement keeps what is stored.
      {3, false, 5, 5}, {0, true, 8, 8}, {3, true, 0, 0},
  };
  for (const SAlignCase& c : cases) {
    Set("SetLayoutBoxType", c.type);
    Wrap(c.wrap, 100.0f);
    Set("SetLayoutBoxAlignment", c.stored);
    EXPECT_EQ(Get("GetLayoutBoxAlignment"), c.effective)
        << "type " << c.type << " wrap " << c.wrap << " anchor " << c.stored;
  }
}

TEST_F(LayoutBoxFunctionsTest, ANumberBelowOneNamesNoBox) {
  for (int32_t parts : {0, -3}) {
    Call("SetLayoutBoxType", h.Args().Int(parts).Int(2));
    Call("SetLayoutBoxWrap", h.Args().Int(parts).Bool(true).Float(5.0f));
    EXPECT_EQ(Get("GetLayoutBoxType", parts), 0);
    EXPECT_EQ(Get("IsLayoutBoxWrap", parts), 0);
    EXPECT_EQ(Float("GetLayoutBoxWrapSize", h.Args().Int(parts)), 0.0f);
    EXPECT_EQ(Get("IsLayoutBoxWrapSizeRate", parts), 0);
    EXPECT_EQ(Get("GetLayoutBoxAlignment", parts), 1);
    EXPECT_EQ(Get("GetLayoutBoxPadding4", parts), 0);
  }
  EXPECT_FALSE(Exists(0));
}

}  // namespace
}  // namespace partstest
