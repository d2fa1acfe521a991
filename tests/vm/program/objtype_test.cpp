/*
 * Tests CObjType, the nested type descriptor: its word counts, array and option depths, base
 * codes, text form, equality, the code predicates and reading from program bytes. Sub builds a
 * type with a single sub-type, which is how arrays, options and wraps nest in these tests. The
 * read test writes descriptors with the test ainwriter and requires ReadProgram to consume the
 * stream exactly. Each malformed row must be refused.
 */
#include "vm/pages/objtype.h"

#include <gtest/gtest.h>

#include "tests/support/ainwriter.h"
#include "vm/program/programreader.h"

namespace qeb43vm {
namespace {

// Builds a container type of `code` holding `sub` as its one sub-type, for example Sub(kTypeArray,
// int) for array<int>.
CObjType Sub(int32_t code, const CObjType& sub) {
  CObjType t(code);
  t.AddSubType(sub);
  return t;
}

TEST(ObjType, WordCountsAndDepths) {
  const CObjType i(kTypeInt);
  const CObjType intOpt = Sub(kTypeOption, i);
  struct SRow {
    const char* what;
    CObjType type;
    int32_t words, arrayDepth, optionDepth, baseCode;
  };
  const SRow rows[] = {
      {"int", i, 1, -1, -1, 10},
      {"ref int", CObjType(kTypeRefInt), 2, -1, -1, 18},
      {"string", CObjType(kTypeString), 1, -1, -1, 12},
      {"void", CObjType(kTypeVoid), 0, -1, -1, 0},
      {"unknown 74", CObjType(kTypeGeneric), 0, -1, -1, 74},
      {"int?", intOpt, 2, -1, 0, 10},
      {"int?? shares the null-level word", Sub(kTypeOption, intOpt), 2, -1, 1, 10},
      {"ref int?", Sub(kTypeRefOption, i), 2, -1, 0, 10},
      {"string?", Sub(kTypeOption, CObjType(kTypeString)), 2, -1, 0, 12},
      {"int&", CObjType::MakeWrap(i), 2, -1, -1, 18},
      {"string&", CObjType::MakeWrap(CObjType(kTypeString)), 1, -1, -1, 20},
      {"(ref int)& cannot be referenced", CObjType::MakeWrap(CObjType(kTypeRefInt)), -1, -1, -1, -1},
      {"array<int>", Sub(kTypeArray, i), 1, 0, -1, 79},
      {"array<array<int>>", Sub(kTypeArray, Sub(kTypeArray, i)), 1, 1, -1, 79},
      {"(int&)?", Sub(kTypeOption, CObjType::MakeWrap(i)), 3, -1, 0, 18},
  };
  for (const SRow& row : rows) {
    EXPECT_EQ(row.type.GetWordCount(), row.words) << row.what;
    EXPECT_EQ(row.type.GetArrayDepth(), row.arrayDepth) << row.what;
    EXPECT_EQ(row.type.GetOptionDepth(), row.optionDepth) << row.what;
    EXPECT_EQ(row.type.GetBaseCode(), row.baseCode) << row.what;
  }
  // The array base code looks through both array levels and the wrap down to float and gives 19.
  // That is the code the "ref float" and "float&" parameters report in the required-function
  // tests.
  EXPECT_EQ(Sub(kTypeArray, Sub(kTypeRefArray, CObjType::MakeWrap(CObjType(kTypeFloat)))).GetArrayBaseCode(), 19);
  // A plain int has no ref code, so -1.
  EXPECT_EQ(CObjType(kTypeInt).GetRefCode(), -1);
}

TEST(ObjType, TextFormsWithoutNames) {
  const CObjType i(kTypeInt);
  EXPECT_EQ(Sub(kTypeArray, Sub(kTypeArray, i)).ToText(), "array<array<int>>");
  EXPECT_EQ(CObjType::MakeWrap(CObjType(kTypeFloat)).ToText(), "float&");
  EXPECT_EQ(Sub(kTypeRefArray, CObjType(kTypeBool)).ToText(), "ref array<bool>");
  EXPECT_EQ(Sub(kTypeOption, CObjType(kTypeString)).ToText(), "string?");
  EXPECT_EQ(Sub(kTypeRefOption, i).ToText(), "ref int?");
  // Struct targets and void have no text name and both print as unknown_type.
  EXPECT_EQ(CObjType(kTypeStructTarget).ToText(), "unknown_type");
  EXPECT_EQ(CObjType(kTypeVoid).ToText(), "unknown_type");
  EXPECT_EQ(CObjType(kTypeRefBool).ToText(), "ref bool");
}

TEST(ObjType, PredicatesAgreeWithTheCodeTable) {
  // The range runs from -1 past the known codes, so the implications must also hold for codes that
  // no predicate accepts.
  for (int32_t code = -1; code <= 101; ++code) {
    // Every slot reference is a page reference, and every value type is neither.
    if (IsSlotRefType(code)) {
      EXPECT_TRUE(IsPageRefType(code)) << code;
    }
    if (IsValueType(code)) {
      EXPECT_FALSE(IsPageRefType(code) || IsRefType(code)) << code;
    }
    if (IsRefType(code)) {
      EXPECT_TRUE(IsPageRefType(code)) << code;
    }
  }
  // Spot checks at the edges: 12 (string) is a page reference without being a ref type, 20
  // (string&) is a ref type but not a slot ref, and the page-ref range starts between 86 and 87.
  EXPECT_TRUE(IsPageRefType(12));
  EXPECT_FALSE(IsRefType(12));
  EXPECT_TRUE(IsRefType(20));
  EXPECT_FALSE(IsSlotRefType(20));
  EXPECT_FALSE(IsPageRefType(86));
  EXPECT_TRUE(IsPageRefType(87));
}

TEST(ObjType, EqualityComparesCodeIndexAndSubTypes) {
  // CObjType(13, n) is a struct code with index n, so equality compares the index as well as the
  // code.
  EXPECT_EQ(CObjType(13, 2), CObjType(13, 2));
  EXPECT_NE(CObjType(13, 2), CObjType(13, 3));
  EXPECT_NE(Sub(kTypeArray, CObjType(kTypeInt)), Sub(kTypeArray, CObjType(kTypeFloat)));
  // A bare array code without an element type differs from array<int>, so sub-types take part in
  // the comparison.
  EXPECT_NE(Sub(kTypeArray, CObjType(kTypeInt)), CObjType(kTypeArray));
}

// Also requires the reader to be at its end, so a descriptor followed by stray bytes fails as
// well.
bool ReadFrom(const ainwriter::Bytes& bytes, CObjType& out) {
  CProgramReader reader(bytes.data(), bytes.size());
  return out.ReadProgram(reader) && reader.AtEnd();
}

TEST(ObjType, ReadsTheProgramFormAndRefusesMalformedDescriptors) {
  // A nested array of option of struct 4 must survive a write and read unchanged.
  const CObjType nested = Sub(kTypeArray, Sub(kTypeOption, CObjType(13, 4)));
  ainwriter::CBodyWriter w;
  w.Type(nested);
  CObjType read;
  ASSERT_TRUE(ReadFrom(w.Data(), read));
  EXPECT_EQ(read, nested);

  struct SRow {
    const char* what;
    ainwriter::Bytes bytes;
  };
  // Descriptor words are laid out as code, index and sub-type count, followed by the sub-types
  // themselves.
  auto words = [](std::initializer_list<int32_t> values) {
    ainwriter::CBodyWriter b;
    for (int32_t v : values)
      b.Int32(v);
    return b.Data();
  };
  ainwriter::CBodyWriter deep;
  // Two levels more than kMaxDepth of one-child arrays, closed by an int, so only the depth limit
  // can reject it.
  for (int i = 0; i < CObjType::kMaxDepth + 2; ++i)
    deep.Int32(kTypeArray).Int32(-1).Int32(1);
  deep.Int32(kTypeInt).Int32(-1).Int32(0);
  ainwriter::Bytes cut = w.Data();
  // Dropping the last byte cuts the final word of the valid nested descriptor.
  cut.pop_back();
  // The 0x7FFFFFFF row claims far more sub-types than the bytes that follow, so the reader must
  // fail on the data rather than trust the count.
  const SRow rows[] = {
      {"short stream", cut},
      {"negative sub-type count", words({kTypeInt, -1, -1})},
      {"sub-type count beyond the data", words({kTypeArray, -1, 0x7FFFFFFF, 10, -1, 0})},
      {"array without element type", words({kTypeArray, -1, 0})},
      {"wrap without target", words({kTypeWrap, -1, 0})},
      {"nesting deeper than the limit", deep.Data()},
  };
  for (const SRow& row : rows) {
    // A fresh type for each row, so a partial read of one row cannot affect the next.
    CObjType t;
    EXPECT_FALSE(ReadFrom(row.bytes, t)) << row.what;
  }
}

}  // namespace
}  // namespace qeb43vm
