// "PartsEngine" construction sprite functions through the dispatcher: a
// step written from the four transfer arrays and read back with each
// field's rule, the empty step outside the program, short arrays, and a
// program that shows only once it is built.
#include <gtest/gtest.h>

#include <vector>

#include "parts/construction/constructionsprite.h"
#include "parts/core/partsnumber.h"
#include "parts/core/partsview.h"
#include "tests/parts/scriptlib/scriptengine.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace partstest {
namespace {

using namespace partsengine;

// Output arrays are prefilled with this value so that an element a read leaves untouched stands
// out; the short-array test compares whole arrays before and after instead.
constexpr int32_t kConstructionSentinel = -7;

// The four transfer arrays as pages of the harness.
struct SStepArrays {
  // Each field holds a harness page made by the New*Array calls; Arrays fills them in the order
  // ints, floats, strings, points, which is also the order Pass sends them.
  int32_t ints = -1;
  int32_t floats = -1;
  int32_t strings = -1;
  int32_t points = -1;
};

// Add and Get always send the parts number, then the index for Get, then the four pages, then the
// slot last; StepCount and Sprite look only at slot 1.
class ConstructionFunctionsTest : public ScriptEngineTest {
protected:
  SStepArrays Arrays(const std::vector<int32_t>& ints, const std::vector<float>& floats,
                     const std::vector<std::string>& strings, const std::vector<int32_t>& points) {
    return {h.NewIntArray(ints), NewFloatArray(h, floats), h.NewStringArray(strings), h.NewIntArray(points)};
  }
  // Arrays of the right lengths holding sentinels, for reading into.
  SStepArrays Sentinels() {
    // Sentinel arrays have 40 ints, 2 floats, 2 strings and 3 points. These are the lengths a step
    // read fills, and the 3 points show whether a read resizes that array.
    return Arrays(std::vector<int32_t>(40, kConstructionSentinel), {9.0f, 9.0f}, {"x", "y"},
                  {kConstructionSentinel, kConstructionSentinel, kConstructionSentinel});
  }
  // Each page is declared with the element type the function expects, whatever it really holds, so
  // the mistyped cases reach the function under the int or point parameter.
  hllharness::CArgBuilder& Pass(hllharness::CArgBuilder& args, const SStepArrays& a) {
    return args.Page(RefArrayOf(qeb43vm::kTypeInt), a.ints)
        .Page(RefArrayOf(qeb43vm::kTypeFloat), a.floats)
        .Page(RefArrayOf(qeb43vm::kTypeString), a.strings)
        .Page(RefArrayOf(qeb43vm::kTypeInt), a.points);
  }
  // The slot is the last argument and defaults to 1, which is the slot StepCount reads.
  void Add(int32_t parts, const SStepArrays& a, int32_t state = 1) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts);
    Pass(args, a).Int(state);
    Call("AddPartsConstructionStep", args);
  }
  void Get(int32_t parts, int32_t index, const SStepArrays& a, int32_t state = 1) {
    hllharness::CArgBuilder args = h.Args();
    args.Int(parts).Int(index);
    Pass(args, a).Int(state);
    Call("GetPartsConstructionStep", args);
  }
  int32_t StepCount(int32_t parts) { return Int("GetPartsConstructionStepCount", h.Args().Int(parts).Int(1)); }
  // A step of kind `kind` with the rectangle at DestRect x, y, width, height
  // and colour 1.
  void AddShape(int32_t parts, int32_t kind, std::vector<int32_t> rect, std::vector<int32_t> colour) {
    // Worked example: AddShape(10, 3, {2, 1, 3, 2}, {200, 40, 90, 0}) sets ints[0]=3, ints[1]=1,
    // ints[6]=2, ints[7]=1, ints[10]=3, ints[11]=2 and ints[12..15]=200, 40, 90, 0. Every other
    // element stays 0.
    std::vector<int32_t> ints(40, 0);
    ints[0] = kind;
    ints[1] = 1;
    ints[6] = rect[0], ints[7] = rect[1], ints[10] = rect[2], ints[11] = rect[3];
    for (size_t i = 0; i < colour.size(); ++i)
      ints[12 + i] = colour[i];
    // The shape step has no points, so it needs nothing beyond the rectangle and colour.
    Add(parts, Arrays(ints, {0.0f, 0.0f}, {"", ""}, {}));
  }
  // Assumes that parts already has a view holding a construction sprite in slot 1; call it only
  // after a step was added there.
  CConstructionSprite& Sprite(int32_t parts) { return *Stack().GetPartsView(parts)->GetConstructionSprite(1); }
};

TEST_F(ConstructionFunctionsTest, AStepCrossesTheArraysWithEachFieldsRule) {
  // Element, value written, value read back; every other element reads
  // back as written.
  struct SRule {
    int32_t element;
    int32_t written;
    int32_t read;
  };
  // Worked numbers: 257 reads back as 1, since only the low 8 bits of element 1 are kept. 300 in
  // the font colour reads back as 255 and -1 as 0. Any nonzero bool reads back as 1.
  const SRule rules[] = {
      {1, 257, 1},                       // the interpolation's low 8 bits
      {12, 300, 300},  {19, -5, -5},     // colours 1 and 2 are plain ints
      {24, 300, 255},  {25, -1, 0},      {26, 7, 7},   // the font colour is clamped
      {27, 256, 255},  {28, -300, 0},    {29, 128, 128},
      {30, 5, 1},      {35, -2, 1},      {36, 0, 0},   // bools
  };
  // Each element starts as 100 + i, so it differs from the sentinel and from its neighbours; a
  // shifted or skipped element would show.
  std::vector<int32_t> ints(40), expected(40);
  for (int32_t i = 0; i < 40; ++i)
    ints[size_t(i)] = expected[size_t(i)] = 100 + i;
  for (const SRule& r : rules) {
    ints[size_t(r.element)] = r.written;
    expected[size_t(r.element)] = r.read;
  }
  const std::vector<int32_t> points = {1, 2, 30, 40, 5};
  Add(10, Arrays(ints, {1.5f, 2.25f}, {"text", "cg"}, points));
  EXPECT_EQ(Int("GetPartsType", h.Args().Int(10).Int(1)), kPartsTypeConstruction);
  ASSERT_EQ(StepCount(10), 1);
  // The alpha of both text colours is 255 even though no array element carries it.
  EXPECT_EQ(Sprite(10).GetStep(0).TextProperty.color.a, 255);
  EXPECT_EQ(Sprite(10).GetStep(0).TextProperty.edgeColor.a, 255);

  const SStepArrays out = Sentinels();
  Get(10, 0, out);
  EXPECT_EQ(IntElements(h, out.ints), expected);
  EXPECT_EQ(FloatElements(h, out.floats), (std::vector<float>{1.5f, 2.25f}));
  EXPECT_EQ(h.ArrayTexts(out.strings), (std::vector<std::string>{"text", "cg"}));
  EXPECT_EQ(IntElements(h, out.points), points);

  // Longer arrays are read up to what a step holds.
  std::vector<int32_t> longer = ints;
  // The extra int, float and string elements are ignored; the read below still returns the first
  // 40 ints and the first two strings.
  longer.resize(45, 1);
  Add(10, Arrays(longer, {0.5f, 0.5f, 3.0f}, {"a", "b", "c"}, {}));
  ASSERT_EQ(StepCount(10), 2);
  const SStepArrays second = Sentinels();
  Get(10, 1, second);
  EXPECT_EQ(IntElements(h, second.ints), expected);
  EXPECT_EQ(h.ArrayTexts(second.strings), (std::vector<std::string>{"a", "b"}));
  // The three sentinel points are gone because Get resizes the points array to the step's own
  // point count, which is zero here.
  EXPECT_TRUE(IntElements(h, second.points).empty());
}

TEST_F(ConstructionFunctionsTest, AnIndexOutsideTheProgramReadsTheEmptyStep) {
  AddShape(10, 0, {0, 0, 8, 6}, {});
  std::vector<int32_t> empty(40, 0);
  // The empty step's kind is -1; the other defaults follow, and every other element is 0.
  empty[0] = -1;
  empty[1] = 1;                                // interpolation
  empty[23] = 16;                              // font size
  empty[24] = empty[25] = empty[26] = 255;     // white text
  // -1 lies before the first step, 1 equals the step count, and 1000 lies far beyond it.
  for (int32_t index : {-1, 1, 1000}) {
    SCOPED_TRACE(index);
    const SStepArrays out = Sentinels();
    Get(10, index, out);
    EXPECT_EQ(IntElements(h, out.ints), empty);
    EXPECT_EQ(FloatElements(h, out.floats), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(h.ArrayTexts(out.strings), (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(IntElements(h, out.points).empty()) << "resized to no points";
  }
}

TEST_F(ConstructionFunctionsTest, ShortOrMistypedArraysAddAndWriteNothing) {
  AddShape(10, 0, {0, 0, 8, 6}, {});
  const std::vector<int32_t> ints(40, 3);
  struct SCase {
    const char* what;
    SStepArrays arrays;
  };
  const SCase cases[] = {
      {"39 ints", Arrays(std::vector<int32_t>(39, 3), {1, 2}, {"a", "b"}, {1})},
      {"one float", Arrays(ints, {1}, {"a", "b"}, {1})},
      {"one string", Arrays(ints, {1, 2}, {"a"}, {1})},
      {"floats for ints", {NewFloatArray(h, std::vector<float>(40, 1.0f)), NewFloatArray(h, {1, 2}),
                           h.NewStringArray({"a", "b"}), h.NewIntArray({1})}},
      {"strings for points", {h.NewIntArray(ints), NewFloatArray(h, {1, 2}), h.NewStringArray({"a", "b"}),
                              h.NewStringArray({"1"})}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A snapshot of each array is taken before the call, because the Get below reads into the same
    // arrays. Equality afterwards shows that the bad set wrote nothing at all, even into its
    // correct-length arrays.
    const std::vector<int32_t> intsBefore = IntElements(h, c.arrays.ints);
    const std::vector<int32_t> pointsBefore = IntElements(h, c.arrays.points);
    const std::vector<std::string> stringsBefore = h.ArrayTexts(c.arrays.strings);
    Add(10, c.arrays);
    // The count stays 1, so the bad arrays added no step.
    EXPECT_EQ(StepCount(10), 1);
    Get(10, 0, c.arrays);
    EXPECT_EQ(IntElements(h, c.arrays.ints), intsBefore);
    EXPECT_EQ(IntElements(h, c.arrays.points), pointsBefore);
    EXPECT_EQ(h.ArrayTexts(c.arrays.strings), stringsBefore);
  }
  // No slot, no parts.
  Add(10, Arrays(ints, {1, 2}, {"a", "b"}, {}), 4);
  Add(0, Arrays(ints, {1, 2}, {"a", "b"}, {}));
  EXPECT_EQ(StepCount(10), 1);
  EXPECT_EQ(Int("GetPartsConstructionStepCount", h.Args().Int(10).Int(4)), 0);
  EXPECT_EQ(Int("BuildPartsConstruction", h.Args().Int(10).Int(-1)), 0);
}

// Building needs CG components taken from an in-memory archive. TearDown waits for the
// construction worker to go idle before the components are released, so no build still running
// outlives them.
class ConstructionBuildTest : public ConstructionFunctionsTest {
protected:
  void SetUp() override {
    ConstructionFunctionsTest::SetUp();
    components = std::make_unique<spritestest::CCGComponents>(archive.Get());
    ASSERT_TRUE(components->ready);
  }
  void TearDown() override {
    Engine().SpriteContext().constructionWorker.WaitIdle();
    components.reset();
    ConstructionFunctionsTest::TearDown();
  }
  spritestest::Rgba Pixel(int32_t parts, int32_t x, int32_t y) {
    return spritestest::PixelOf(Sprite(parts).Surface().GetTexture().Get(), x, y);
  }

  // The archive is declared before the components because SetUp hands archive.Get() to the
  // components.
  common::CInterfacePtr<spritestest::CMemoryArchive> archive =
      common::AdoptInterface(new spritestest::CMemoryArchive);
  std::unique_ptr<spritestest::CCGComponents> components;
};

TEST_F(ConstructionBuildTest, StepsShowOnlyOnceBuilt) {
  AddShape(10, 0, {0, 0, 8, 6}, {});                 // an opaque black 8 x 6 surface
  AddShape(10, 3, {2, 1, 3, 2}, {200, 40, 90, 0});   // a filled rectangle
  EXPECT_EQ(StepCount(10), 2);
  // Adding steps alone gives the parts no surface; its size is 0 until a build runs.
  EXPECT_EQ(Int("GetPartsWidth", h.Args().Int(10).Int(1)), 0) << "nothing built yet";
  EXPECT_EQ(Int("BuildPartsConstruction", h.Args().Int(10).Int(1)), 1);
  EXPECT_EQ(Int("GetPartsWidth", h.Args().Int(10).Int(1)), 8);
  EXPECT_EQ(Int("GetPartsHeight", h.Args().Int(10).Int(1)), 6);
  // Rectangle {2, 1, 3, 2} covers x 2..4 and y 1..2, so (3, 1) lies inside it and (0, 0) stays
  // black. The stored colour's alpha 0 still comes out opaque.
  EXPECT_EQ(Pixel(10, 3, 1), (spritestest::Rgba{200, 40, 90, 255}));
  EXPECT_EQ(Pixel(10, 0, 0), (spritestest::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Int("IsPartsSpriteLoading", h.Args().Int(10).Int(1)), 0);

  // A new step changes nothing until the next build; clearing keeps the
  // picture.
  AddShape(10, 3, {0, 0, 1, 1}, {0, 255, 0, 0});
  EXPECT_EQ(StepCount(10), 3);
  EXPECT_EQ(Pixel(10, 0, 0), (spritestest::Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Int("BuildPartsConstruction", h.Args().Int(10).Int(1)), 1);
  // Only the rebuild draws the third step, a green 1 x 1 rectangle at the origin.
  EXPECT_EQ(Pixel(10, 0, 0), (spritestest::Rgba{0, 255, 0, 255}));
  EXPECT_EQ(Int("ClearPartsConstruction", h.Args().Int(10).Int(1)), 1);
  EXPECT_EQ(StepCount(10), 0);
  // Clearing removes the steps but keeps the last built surface, which is still 8 wide.
  EXPECT_EQ(Int("GetPartsWidth", h.Args().Int(10).Int(1)), 8);

  // The surface area: stored only when no value is negative.
  const auto area = [&] {
    // All four variables start at -7, so a value the getter does not write stays visible.
    const SSlot x = h.NewIntVariable(-7), y = h.NewIntVariable(-7), w = h.NewIntVariable(-7),
                hh = h.NewIntVariable(-7);
    Call("GetPartsConstructionSurfaceArea", h.Args().Int(10).RefInt(x).RefInt(y).RefInt(w).RefInt(hh).Int(1));
    return std::vector<int32_t>{h.ReadSlot(x), h.ReadSlot(y), h.ReadSlot(w), h.ReadSlot(hh)};
  };
  EXPECT_EQ(Int("SetPartsConstructionSurfaceArea", h.Args().Int(10).Int(1).Int(2).Int(3).Int(4).Int(1)), 1);
  // The call with height -3 still returns 1 but stores nothing; the area read afterwards is the
  // earlier 1, 2, 3, 4.
  EXPECT_EQ(Int("SetPartsConstructionSurfaceArea", h.Args().Int(10).Int(1).Int(2).Int(-3).Int(4).Int(1)), 1);
  EXPECT_EQ(area(), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(ConstructionBuildTest, AnAsynchronousBuildShowsWhenTheWorkerIsDone) {
  AddShape(11, 0, {0, 0, 16, 4}, {});
  AddShape(11, 3, {0, 0, 16, 4}, {10, 20, 30, 0});
  EXPECT_EQ(Int("BuildPartsConstructionAsync", h.Args().Int(11).Int(1)), 1);
  // Polling continues until the engine reports it is no longer loading; only then is the
  // asynchronous result on the surface.
  ASSERT_TRUE(spritestest::WaitUntil([&] { return Int("IsPartsEngineLoading") == 0; }));
  EXPECT_EQ(Int("GetPartsWidth", h.Args().Int(11).Int(1)), 16);
  // (15, 3) is the bottom-right pixel of the 16 x 4 surface, so the fill covers all of it.
  EXPECT_EQ(Pixel(11, 15, 3), (spritestest::Rgba{10, 20, 30, 255}));
}

}  // namespace
}  // namespace partstest
