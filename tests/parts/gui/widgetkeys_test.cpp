// The list rows and the bool fields of a tuple row of the widget key tables: the text a dump
// writes for them, and how the EX reading takes counts, groups and values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/gui/widgetkeys.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;

struct SInner {
  int32_t value = 0;
};

struct SOuter {
  bool a = false;
  bool b = false;
  std::vector<SInner> inner;
};

struct SRoot {
  std::vector<SOuter> outer;
};

const WidgetKeys<SInner>& InnerKeys() {
  static const WidgetKeys<SInner> keys = {SWidgetKeyRows<SInner>::IntKey<&SInner::value>("v", -1)};
  return keys;
}

const WidgetKeys<SOuter>& OuterKeys() {
  using K = SWidgetKeyRows<SOuter>;
  static const WidgetKeys<SOuter> keys = {
      K::IntsKey<&SOuter::a, &SOuter::b>("flags", {0, 1}),
      K::ListKey<&SOuter::inner, &InnerKeys>("innerCount", "inner"),
  };
  return keys;
}

const WidgetKeys<SRoot>& RootKeys() {
  static const WidgetKeys<SRoot> keys = {
      SWidgetKeyRows<SRoot>::ListKey<&SRoot::outer, &OuterKeys>("outerCount", "outer")};
  return keys;
}

SRoot ReadRoot(const std::string& text) {
  SRoot root;
  root.outer.resize(3);  // replaced by what the text holds
  const auto tree = partstest::ReadEXText("S\r\n" + text);
  EXPECT_TRUE(tree) << text;
  if (tree)
    ReadWidgetKeys(RootKeys(), root, common::CEXTreeReader(tree->GetNode("S")));
  return root;
}

TEST(WidgetKeyLists, ADumpWritesCountsAndNumberedGroupsAndReadsBack) {
  SRoot root;
  root.outer = {SOuter{true, false, {{7}, {-3}}}, SOuter{false, true, {}}};
  std::string dump;
  const std::string indent = "*\t";
  CDumpWriter writer(indent, dump);
  DumpWidgetKeys(RootKeys(), root, writer);
  EXPECT_EQ(dump,
            "*\touterCount = 2\r\n"
            "*\touter0\r\n"
            "*\t*\tflags = [1, 0]\r\n"
            "*\t*\tinnerCount = 2\r\n"
            "*\t*\tinner0\r\n"
            "*\t*\t*\tv = 7\r\n"
            "*\t*\tinner1\r\n"
            "*\t*\t*\tv = -3\r\n"
            "*\touter1\r\n"
            "*\t*\tflags = [0, 1]\r\n"
            "*\t*\tinnerCount = 0\r\n");
  const SRoot read = ReadRoot(dump);
  ASSERT_EQ(read.outer.size(), 2u);
  EXPECT_TRUE(read.outer[0].a);
  EXPECT_FALSE(read.outer[0].b);
  ASSERT_EQ(read.outer[0].inner.size(), 2u);
  EXPECT_EQ(read.outer[0].inner[1].value, -3);
  EXPECT_FALSE(read.outer[1].a);
  EXPECT_TRUE(read.outer[1].b);
  EXPECT_TRUE(read.outer[1].inner.empty());
}

TEST(WidgetKeyLists, CountsAndGroupsAreTakenAsTheTextHoldsThem) {
  // A huge count ends at the first missing group; an absent value reads as
  // its default; a flag is true only for 1.
  SRoot read = ReadRoot(
      "*\touterCount = 100000\r\n*\touter0\r\n*\t*\tflags = [2, ]\r\n*\t*\tinnerCount = 5\r\n"
      "*\t*\tinner0\r\n*\t*\t*\tx = 0\r\n*\t*\tinner2\r\n*\t*\t*\tv = 9\r\n*\touter2\r\n");
  ASSERT_EQ(read.outer.size(), 1u);
  EXPECT_FALSE(read.outer[0].a);
  EXPECT_TRUE(read.outer[0].b);
  ASSERT_EQ(read.outer[0].inner.size(), 1u);
  EXPECT_EQ(read.outer[0].inner[0].value, -1);

  // A negative or absent count reads as an empty list.
  EXPECT_TRUE(ReadRoot("*\touterCount = -4\r\n*\touter0\r\n").outer.empty());
  EXPECT_TRUE(ReadRoot("*\tother = 1\r\n").outer.empty());
}

}  // namespace
