// Parts numbers and type codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sjis.h"
#include "parts/core/partsnumber.h"

namespace {

using namespace partsengine;

// Codes 0 to 28 have names; -1, 29 and INT32_MIN are outside that range and give an empty name.
TEST(PartsNumber, TypeNamesByCode) {
  const struct {
    int32_t code;
    std::string name;
  } cases[] = {
      {-1, ""},
      {0, SJIS("ボタン")},
      {16, SJIS("低レベルパーツ")},
      {28, SJIS("ムービーパーツ")},
      {29, ""},
      {INT32_MIN, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetPartsTypeName(c.code), c.name) << c.code;
}

// The list is indexed by code, so each entry must equal the single-code lookup and map back to the
// same code.
TEST(PartsNumber, EveryNameLeadsBackToItsCode) {
  const std::vector<std::string> names = MakePartsTypeNameList();
  ASSERT_EQ(names.size(), size_t(kPartsTypeCount));
  for (int32_t code = 0; code < kPartsTypeCount; ++code) {
    EXPECT_EQ(names[size_t(code)], GetPartsTypeName(code));
    EXPECT_EQ(FindPartsTypeCode(names[size_t(code)]), code) << code;
  }
}

TEST(PartsNumber, NamesAreComparedByteForByte) {
  // Unknown names give the list's size, which readers turn into a refusal.
  for (const std::string& name : {std::string(), std::string("ボタン"),  // UTF-8, not Shift-JIS
                                  SJIS("ボタン") + " ", SJIS("ＣＧパーツ").substr(0, 2)})
    EXPECT_EQ(FindPartsTypeCode(name), kPartsTypeCount);
  EXPECT_EQ(FindPartsTypeCode(SJIS("ＣＧパーツ")), kPartsTypeCG);
  EXPECT_EQ(FindPartsTypeCode(SJIS("ＣＧ判定パーツ")), kPartsTypeCGDetection);
}

// Blocks are 10000 numbers wide, so 9999 is in block 0 and 10000 in block 1. Parts numbers start
// at 1. Registry numbers form the half-open range from kRegistryNumberFirst up to but excluding
// kRegistryNumberEnd.
TEST(PartsNumber, BlocksAndRanges) {
  EXPECT_EQ(GetPartsBlock(1), 0);
  EXPECT_EQ(GetPartsBlock(9999), 0);
  EXPECT_EQ(GetPartsBlock(10000), 1);
  EXPECT_EQ(GetPartsBlock(12345), 1);
  EXPECT_FALSE(IsPartsNumber(0));
  EXPECT_FALSE(IsPartsNumber(-5));
  EXPECT_TRUE(IsPartsNumber(1));

  EXPECT_TRUE(IsRegistryNumber(kRegistryNumberFirst));
  EXPECT_TRUE(IsRegistryNumber(kRegistryNumberEnd - 1));
  EXPECT_FALSE(IsRegistryNumber(kRegistryNumberEnd));
  EXPECT_FALSE(IsRegistryNumber(kRegistryNumberFirst - 1));
}

}  // namespace
