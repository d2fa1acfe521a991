/*
 * Tests the plain value types (points, sizes, rectangles, colours), the power-of-two rounding
 * helper, and the id allocator CIDManager with its save and load format. Records for the id
 * manager are built with CFileImageMaker and read back through CFileImageAnalyser, and the tests
 * check both the ids left in use and how many bytes Load consumed. The cases stress edges:
 * wrapping at INT_MIN and INT_MAX, clamping of colour channels, ranges reaching the top of int32,
 * and stored records that are short, negative or out of order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "base/fileimage.h"
#include "base/idmanager.h"
#include "base/types.h"

namespace {

using common::CIDManager;
using common::CPoint;
using common::CRect;
using common::CSize;
using common::SColor;

// ---------------------------------------------------------------------------
// Points, sizes, rectangles
// ---------------------------------------------------------------------------

TEST(ValueTypes, PointAndSizeArithmetic) {
  const CPoint a(7, -7);
  const CPoint b(2, 3);
  EXPECT_EQ(a + b, CPoint(9, -4));
  EXPECT_EQ(a - b, CPoint(5, -10));
  // Multiplication is per component: 7 * 2 and -7 * 3.
  EXPECT_EQ(a * b, CPoint(14, -21));
  EXPECT_EQ(a, CPoint(7, -7));  // operands unchanged
  // Negative components become zero; the others are kept.
  EXPECT_EQ(CPoint(-3, 4).ClampToZero(), CPoint(0, 4));
  EXPECT_EQ(a.Difference(b), CSize(5, -10));
  EXPECT_EQ(CSize(1, 2) + CSize(3, 4), CSize(4, 6));
  // Half truncates toward zero: 7 / 2 = 3 and -7 / 2 = -3.
  EXPECT_EQ(CSize(7, -7).Half(), CSize(3, -3));
  EXPECT_TRUE(CPoint(1, 2) != CPoint(1, 3));
  EXPECT_FALSE(CPoint(1, 2) != CPoint(1, 2));
  EXPECT_TRUE(CSize(1, 2) != CSize(0, 2));
}

TEST(ValueTypes, PointDividedBySizeTruncatesAndTreatsSmallDivisorsAsOne) {
  struct Case {
    CPoint point;
    CSize size;
    CPoint result;
  };
  // Divisors below 1 act as 1, so {7, -7} / {2, 0} gives {3, -7}; -7 / 2 truncates to -3, not -4,
  // and 100 / 7 gives 14.
  const Case cases[] = {
      {{7, -7}, {2, 0}, {3, -7}},
      {{-7, 9}, {2, -4}, {-3, 9}},
      {{INT_MIN, INT_MIN}, {-1, 1}, {INT_MIN, INT_MIN}},  // -1 is no divisor: no overflow
      {{100, 100}, {7, 100}, {14, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.point / c.size, c.result) << c.point.x << "," << c.point.y;
}

TEST(ValueTypes, ArithmeticWrapsInsteadOfOverflowing) {
  // The test expects two's-complement wrap: INT_MAX + 1 gives INT_MIN, and 0x10000 squared is
  // 2^32, whose low 32 bits are 0.
  EXPECT_EQ(CPoint(INT_MAX, 0) + CPoint(1, 0), CPoint(INT_MIN, 0));
  EXPECT_EQ(CPoint(INT_MIN, 0) - CPoint(1, 0), CPoint(INT_MAX, 0));
  EXPECT_EQ(CPoint(0x10000, 1) * CPoint(0x10000, 1), CPoint(0, 1));
}

TEST(ValueTypes, RectanglesCompareAllFourValues) {
  EXPECT_EQ(CRect(), CRect(0, 0, 0, 0));
  // The last two of the four values come from the size.
  EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 3, 4));
  EXPECT_NE(CRect(1, 2, 3, 4), CRect(1, 2, 3, 5));
  EXPECT_NE(CRect(1, 2, 3, 4), CRect(0, 2, 3, 4));
}

// ---------------------------------------------------------------------------
// Colour
// ---------------------------------------------------------------------------

TEST(ValueTypes, ColourSettersClampEveryChannel) {
  SColor c;
  // Set takes ints and clamps each channel to 0-255: 300 and 256 become 255, -5 becomes 0.
  c.Set(300, -5, 128, 256);
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.g, 0);
  EXPECT_EQ(c.b, 128);
  EXPECT_EQ(c.a, 255);
  c.Set(INT_MIN, INT_MAX, 0, 255);
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 255);
  // Alpha is set to 7 first to show that SetRGB puts it back to 255 rather than leaving it.
  c.a = 7;
  c.SetRGB(-1, 12, 999);
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 12);
  EXPECT_EQ(c.b, 255);
  EXPECT_EQ(c.a, 255);
}

TEST(ValueTypes, ColourOrderingIsLexicographic) {
  // Goes through Set, so every channel is clamped the same way as above.
  auto make = [](int r, int g, int b, int a) {
    SColor c;
    c.Set(r, g, b, a);
    return c;
  };
  struct Case {
    SColor a, b;
    bool less, greater, notEqual;
  };
  const Case cases[] = {
      {make(1, 2, 3, 4), make(1, 2, 3, 5), true, false, true},
      {make(1, 2, 3, 4), make(1, 2, 3, 4), false, false, false},
      {make(2, 0, 0, 0), make(1, 9, 9, 9), false, true, true},  // first differing channel decides
      {make(1, 2, 9, 0), make(1, 3, 0, 0), true, false, true},
  };
  // Channels are compared r, g, b, then a; in the last case b (9 against 0) does not matter
  // because g already differs, 2 < 3.
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.Less(c.b), c.less);
    EXPECT_EQ(c.a.Greater(c.b), c.greater);
    EXPECT_EQ(c.a.NotEqual(c.b), c.notEqual);
    EXPECT_FALSE(c.a.Greater(c.a));
    EXPECT_FALSE(c.a.Less(c.a));
  }
}

TEST(ValueTypes, RoundUpToPowerOfTwo) {
  // Zero and negatives give 0; above 2^30 the next power, 2^31, does not fit in int32 and the test
  // expects its wrapped value INT_MIN.
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 0},
      {-3, 0},
      {INT_MIN, 0},
      {1, 1},
      {2, 2},
      {3, 4},
      {5, 8},
      {64, 64},
      {65, 128},
      {1 << 30, 1 << 30},
      {(1 << 30) + 1, INT_MIN},
      {INT_MAX, INT_MIN},
  };
  for (auto [in, out] : cases)
    EXPECT_EQ(common::RoundUpToPowerOfTwo(in), out) << in;
}

// ---------------------------------------------------------------------------
// Id manager
// ---------------------------------------------------------------------------

std::vector<int32_t> AllocateN(CIDManager& ids, int n) {
  std::vector<int32_t> out;
  for (int i = 0; i < n; ++i)
    out.push_back(ids.Allocate());
  return out;
}

TEST(IDManager, AllocatesTheLowestFreeId) {
  // Constructed from a first id and a count, so ids 1 to 999999998 here.
  CIDManager ids(1, 999999998);
  EXPECT_EQ(AllocateN(ids, 3), (std::vector<int32_t>{1, 2, 3}));
  ids.Free(2);
  // The freed 2 is the lowest free id, so it comes back before 4.
  EXPECT_EQ(AllocateN(ids, 2), (std::vector<int32_t>{2, 4}));

  CIDManager marked(1, 999999998);
  marked.MarkUsed(5);
  EXPECT_EQ(AllocateN(marked, 5), (std::vector<int32_t>{1, 2, 3, 4, 6}));
}

TEST(IDManager, RangeLimitsAllocationMarkingAndFreeing) {
  CIDManager two(10, 2);
  // Only 10 and 11 fit; an exhausted range returns -1.
  EXPECT_EQ(AllocateN(two, 3), (std::vector<int32_t>{10, 11, -1}));
  two.Free(10);
  EXPECT_EQ(two.Allocate(), 10);

  CIDManager ids(1000010000, 1000000);
  // GetEnd is one past the last id: 1000010000 + 1000000.
  EXPECT_EQ(ids.GetEnd(), 1001010000);
  ids.MarkUsed(1000009999);  // below first
  ids.MarkUsed(1001010000);  // the end itself
  ids.MarkUsed(1000010001);
  ids.MarkUsed(1000010001);  // twice: kept once
  EXPECT_EQ(ids.GetUsed(), (std::vector<int32_t>{1000010001}));
  ids.Free(1000010005);  // not used: nothing happens
  ids.Free(5);
  EXPECT_EQ(ids.GetUsed(), (std::vector<int32_t>{1000010001}));
  // The first id is free and 1000010001 is marked, so allocation gives 1000010000 and then skips
  // to 1000010002.
  EXPECT_EQ(ids.Allocate(), 1000010000);
  EXPECT_EQ(ids.Allocate(), 1000010002);

  // A negative count gives an empty range.
  CIDManager empty(0, -5);
  EXPECT_EQ(empty.Allocate(), -1);
  CIDManager topOfRange(INT_MAX - 1, 10);  // the range stops at INT32_MAX
  // Only INT_MAX - 1 is handed out; INT_MAX itself is not.
  EXPECT_EQ(AllocateN(topOfRange, 2), (std::vector<int32_t>{INT_MAX - 1, -1}));
}

TEST(IDManager, SaveAndLoadRoundTrip) {
  CIDManager ids(0, 999999);
  ids.MarkUsed(3);
  ids.MarkUsed(1);
  ids.MarkUsed(7);
  fileimage::CFileImageMaker w;
  ids.Save(w);
  // Little-endian int32 values: count 3, the ids sorted as 1, 3, 7 although marked as 3, 1, 7,
  // then a zero count for the second list; 5 values make 20 bytes.
  EXPECT_EQ(w.GetBytes(), (std::vector<uint8_t>{3, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0}));

  CIDManager loaded(0, 999999);
  // Marked before loading; the expected list shows Load replaces the used ids rather than adding
  // to them.
  loaded.MarkUsed(99);
  fileimage::CFileImageAnalyser r(w.GetData(), w.GetSize());
  ASSERT_TRUE(loaded.Load(r, 40));
  EXPECT_TRUE(r.IsAtEnd());
  EXPECT_EQ(loaded.GetUsed(), (std::vector<int32_t>{1, 3, 7}));
  // 0 and 2 are the lowest ids not in {1, 3, 7}.
  EXPECT_EQ(loaded.Allocate(), 0);
  EXPECT_EQ(loaded.Allocate(), 2);
}

// A stored record: a used-id count and ids, then a count and entries of the
// second list.
std::vector<uint8_t> Record(std::vector<int32_t> values) {
  fileimage::CFileImageMaker w;
  for (int32_t v : values)
    w.WriteInt32(v);
  return w.GetBytes();
}

TEST(IDManager, LoadHandlesShortAndHostileRecords) {
  struct Case {
    const char* name;
    int version;
    std::vector<uint8_t> bytes;
    bool ok;
    std::vector<int32_t> used;
    size_t consumed;
  };
  const std::vector<Case> cases = {
      {"old version reads nothing", 39, Record({1, 5}), true, {42}, 0},
      {"empty record", 40, {}, false, {}, 0},
      {"count cut short", 40, {1, 0, 0}, false, {}, 0},
      {"ids missing", 40, Record({3, 4, 5}), false, {4, 5}, 12},
      {"huge count is not reserved", 40, Record({0x7FFFFFFF, 4}), false, {4}, 8},
      {"negative count appends nothing", 40, Record({-5, 0}), true, {}, 8},
      {"second count missing", 40, Record({1, 4}), false, {4}, 8},
      {"second list cut short", 40, Record({0, 2, 1}), false, {}, 12},
      {"negative second count", 40, Record({0, -1}), true, {}, 8},
      // Stored ids out of order, repeated or outside the range are dropped
      // or sorted, so no id can be handed out twice.
      {"disorderly ids", 40, Record({6, 9, 2, 9, -4, 1000, 2, 0}), true, {2, 9}, 32},
  };
  // consumed is the number of bytes Load read: "ids missing" reads the count 3 and two ids (12
  // bytes), keeping 4 and 5 before it fails; "disorderly ids" reads all 8 values, 32 bytes,
  // dropping -4 and 1000 as out of range and the repeats of 9 and 2.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIDManager ids(1, 100);
    // 42 shows whether Load touched the list: version 39 keeps it, while even the failing empty
    // record clears it.
    ids.MarkUsed(42);
    fileimage::CFileImageAnalyser r(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(ids.Load(r, c.version), c.ok);
    EXPECT_EQ(ids.GetUsed(), c.used);
    // Bytes read are the record size minus what the reader still has left.
    EXPECT_EQ(c.bytes.size() - r.GetRemaining(), c.consumed);
  }
}

TEST(IDManager, LoadedDisorderlyIdsNeverAllocateTwice) {
  // Four stored ids 3, 1, 3, 2 with a repeat, then an empty second list; in the range 1-5 only 4
  // and 5 stay free.
  const std::vector<uint8_t> bytes = Record({4, 3, 1, 3, 2, 0});
  CIDManager ids(1, 5);
  fileimage::CFileImageAnalyser r(bytes.data(), bytes.size());
  // Version 41 reads the record the same way as 40.
  ASSERT_TRUE(ids.Load(r, 41));
  EXPECT_EQ(AllocateN(ids, 3), (std::vector<int32_t>{4, 5, -1}));
}

TEST(IDManager, SecondListIsKeptThroughSaveAndLoad) {
  // Count 1 with id 1, then a second list of two entries, 70 and 80; Save must write them back
  // byte for byte.
  const std::vector<uint8_t> bytes = Record({1, 1, 2, 70, 80});
  CIDManager ids(1, 100);
  fileimage::CFileImageAnalyser r(bytes.data(), bytes.size());
  ASSERT_TRUE(ids.Load(r, 40));
  fileimage::CFileImageMaker w;
  ids.Save(w);
  EXPECT_EQ(w.GetBytes(), bytes);
}

}  // namespace
