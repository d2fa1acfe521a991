// Floats that are not finite (NaN, infinities) in widget records and
// setters: the loads and the spin box and layout box setters keep finite
// values (NaN as 0, an infinity as the largest finite value of its sign),
// and every dump reads back through the EX text reader.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/layoutbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/widgetrecord.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();

// The record with the float at the offset replaced.
std::vector<uint8_t> WithFloat(std::vector<uint8_t> bytes, size_t offset, float value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
  return bytes;
}

// The dump under a root key, read by the EX text reader (null: refused).
common::CInterfacePtr<IEXReader> ReadDump(const std::string& dump) { return partstest::ReadEXText("S\r\n" + dump); }

TEST(WidgetFloats, AScrollBarLoadsAFiniteRateAndItsDumpReadsBack) {
  fileimage::CFileImageMaker saved;
  CGUIScrollbarModel().Save(saved);
  // Length, width, previous and next sizes, total, display, position.
  const size_t rateAt = 7 * 4;
  for (const auto& [value, kept] : std::vector<std::pair<float, float>>{{kNaN, 0.0f}, {kInf, kMax}, {-kInf, -kMax}}) {
    const std::vector<uint8_t> bytes = WithFloat(saved.GetBytes(), rateAt, value);
    CGUIScrollbarModel model;
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(model.Load(kPartsDataVersion, reader));
    EXPECT_EQ(model.GetScrollRate(), kept) << value;
    std::string dump;
    ASSERT_TRUE(model.Dump("*\t", dump, [](int32_t) { return std::string(); }));
    EXPECT_TRUE(ReadDump(dump)) << dump;
  }
  // A rate set by the script is written finite as well.
  CGUIScrollbarModel set;
  set.SetScrollRate(kNaN);
  std::string dump;
  ASSERT_TRUE(set.Dump("*\t", dump, [](int32_t) { return std::string(); }));
  EXPECT_TRUE(ReadDump(dump)) << dump;
}

TEST(WidgetFloats, ASpinBoxKeepsFiniteValuesFromItsRecordAndItsSetters) {
  CGUISpinBoxModel source;
  fileimage::CFileImageMaker saved;
  source.Save(saved);
  fileimage::CFileImageMaker font;
  WriteWidgetFont(font, textsurface::CTextSurfaceProperty());
  // Width, height, the font, the read-only byte; then value, default,
  // maximum, minimum, increment; the font's weight and edge width sit
  // after its type, size and colour.
  const size_t fontAt = 8;
  const size_t valuesAt = fontAt + font.GetSize() + 1;
  std::vector<uint8_t> bytes = saved.GetBytes();
  bytes = WithFloat(bytes, fontAt + 5 * 4, kInf);
  bytes = WithFloat(bytes, fontAt + 6 * 4, kNaN);
  bytes = WithFloat(bytes, valuesAt, kNaN);
  bytes = WithFloat(bytes, valuesAt + 4, -kInf);
  bytes = WithFloat(bytes, valuesAt + 8, kInf);
  bytes = WithFloat(bytes, valuesAt + 12, -kInf);
  bytes = WithFloat(bytes, valuesAt + 16, kNaN);
  CGUISpinBoxModel model;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(model.Load(kPartsDataVersion, reader));
  EXPECT_EQ(model.GetStyle().weight, kMax);
  EXPECT_EQ(model.GetStyle().edgeWidth, 0.0f);
  EXPECT_EQ(model.GetValue(), 0.0f);
  EXPECT_EQ(model.GetDefaultValue(), -kMax);
  EXPECT_EQ(model.GetMaximum(), kMax);
  EXPECT_EQ(model.GetMinimum(), -kMax);
  EXPECT_EQ(model.GetIncrement(), 0.0f);
  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  const auto tree = ReadDump(dump);
  ASSERT_TRUE(tree) << dump;
  CGUISpinBoxModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(tree->GetNode("S"))));
  EXPECT_EQ(read.GetMaximum(), kMax);
  EXPECT_EQ(read.GetMinimum(), -kMax);

  CGUISpinBoxModel set;
  set.SetMaximum(kInf);
  set.SetMinimum(-kInf);
  set.SetValue(kNaN);
  set.SetDefaultValue(kInf);
  set.SetIncrement(-kInf);
  EXPECT_EQ(set.GetMaximum(), kMax);
  EXPECT_EQ(set.GetMinimum(), -kMax);
  EXPECT_EQ(set.GetValue(), 0.0f);
  EXPECT_EQ(set.GetDefaultValue(), kMax);
  EXPECT_EQ(set.GetIncrement(), -kMax);
}

TEST(WidgetFloats, ALayoutBoxKeepsAFiniteWrapSize) {
  CGUILayoutBoxModel source;
  fileimage::CFileImageMaker saved;
  source.Save(saved);
  // The type and wrap bytes, then the wrap size.
  const std::vector<uint8_t> bytes = WithFloat(saved.GetBytes(), 2, -kInf);
  CGUILayoutBoxModel model;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(model.Load(kPartsDataVersion, reader));
  EXPECT_EQ(model.GetWrapSize(), -kMax);
  std::string dump;
  ASSERT_TRUE(model.Dump("*\t", dump));
  EXPECT_TRUE(ReadDump(dump)) << dump;

  CGUILayoutBoxModel set;
  set.SetWrap(true, kNaN);
  EXPECT_EQ(set.GetWrapSize(), 0.0f);
  set.SetWrap(true, kInf);
  EXPECT_EQ(set.GetWrapSize(), kMax);
}

}  // namespace
