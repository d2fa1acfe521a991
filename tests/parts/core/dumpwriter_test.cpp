// The EX text dump writer: line form, value forms, nesting and escaping, and
// what the EX text reader makes of it.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

TEST(DumpWriter, Escapes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a\\b\nc\"d", "a\\\\b\\nc\\\"d"},
      {"\\\n\"", "\\\\\\n\\\""},       // backslash first: the inserted ones are not doubled
      {"\x83\x5C", "\x83\x5C"},          // the trail byte of a two-byte character is no backslash
      {"\x83\x5C\\", "\x83\x5C\\\\"},
      {"x\r\ty", "x\ty"},                // a carriage return is left out, a tab stays
      {"\r\n\r", "\\n"},
      {"end\x83", "end"},                // a lead byte without its trail is left out
      {"\x83\x83", "\x83\x83"},          // (the second byte is a trail)
      {"\x83\x83\x83", "\x83\x83"},
      {"\x83\r\x83\n", "\x83\r\x83\n"},  // a two-byte character whatever its trail
      {"\x83\"", "\x83\""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EscapeDumpString(c.in), c.out) << c.in;
}

TEST(DumpWriter, LinesAndValueForms) {
  std::string out;
  const std::string empty;
  CDumpWriter top(empty, out);
  top.WriteInt("n", -3);
  top.WriteBool("b", 7);  // any nonzero value is 1
  top.WriteBool("f", 0);
  top.WriteFloat("x", 2.0f);
  top.WriteString("s", "a\"b");
  top.WriteInts("t", {1, 2, 3});
  top.WriteFloats("u", {0.5f, -1.0f});
  const PartsNameOf nameOf = [](int32_t number) { return "p" + std::to_string(number); };
  top.WriteReferences("r", {4, 5}, nameOf);
  top.WriteReferences("none", {}, nameOf);  // an empty list is left out
  top.WriteLine("group");
  const std::string nested = top.NestedIndent();
  CDumpWriter inner(nested, out);
  inner.WriteInt("m", 1);
  EXPECT_EQ(out,
            "n = -3\r\nb = 1\r\nf = 0\r\nx = 2.000000\r\ns = \"a\\\"b\"\r\nt = [1, 2, 3]\r\n"
            "u = [0.500000, -1.000000]\r\nr = [\"p4\", \"p5\", ]\r\ngroup\r\n*\tm = 1\r\n");
}

TEST(DumpWriter, LongStringsAreWrittenWhole) {
  const std::string text(20000, 'y');
  std::string out;
  const std::string indent = "*\t";
  CDumpWriter(indent, out).WriteString("s", text);
  EXPECT_EQ(out, "*\ts = \"" + text + "\"\r\n");
}

TEST(DumpWriter, TheEXTextReaderReadsTheDumpBack) {
  const std::string special = "a\\b\nc\"d" + ToSJIS("ソ表示") + "\\n";
  const std::string longText(13000, 'z');
  std::string out = ToSJIS("ダンプ") + "\r\n";
  const std::string indent = kDumpNestUnit;
  CDumpWriter w(indent, out);
  w.WriteString("s", special);
  w.WriteString("long", longText);
  w.WriteReferences("r", {1, 2}, [](int32_t n) { return n == 1 ? std::string("x\"y") : std::string("z"); });
  w.WriteLine("g");
  const std::string nested = w.NestedIndent();
  CDumpWriter(nested, out).WriteFloat("f", 1.25f);

  const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(out);
  ASSERT_TRUE(reader.IsNotNull()) << out;
  const common::CEXTreeReader tree(reader->GetNode(ToSJIS("ダンプ").c_str()));
  EXPECT_EQ(tree.GetString("s", "?"), special);
  EXPECT_EQ(tree.GetString("long", "?"), longText);
  const common::CEXArrayReader references(tree.GetArray("r"));
  ASSERT_EQ(references.GetCount(), 2);
  EXPECT_EQ(references.GetString(0, "?"), "x\"y");
  EXPECT_EQ(references.GetString(1, "?"), "z");
  EXPECT_EQ(tree.GetFloat("g.f", 0.0f), 1.25f);
}

TEST(DumpWriter, StringsNoEXStringCarriesStillLeaveTheDumpReadable) {
  // A carriage return, and a lead byte that ends the text, are left out; a
  // two-byte character keeps any trail byte.
  const struct {
    std::string in, read;
  } cases[] = {
      {"a\rb", "ab"},
      {"line\r\nnext\r", "line\nnext"},
      {"half\x83", "half"},
      {"\x83\x83\x83", "\x83\x83"},
      {"\x83\"x", "\x83\"x"},
      {"\x83\rx\x83\n", "\x83\rx\x83\n"},
      {"\x83\\", "\x83\\"},
  };
  for (const auto& c : cases) {
    std::string out = "D\r\n";
    const std::string indent = kDumpNestUnit;
    CDumpWriter w(indent, out);
    w.WriteString("s", c.in);
    w.WriteReferences("r", {1}, [&](int32_t) { return c.in; });
    w.WriteInt("after", 5);
    const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(out);
    ASSERT_TRUE(reader.IsNotNull()) << out;
    const common::CEXTreeReader tree(reader->GetNode("D"));
    EXPECT_EQ(tree.GetString("s", "?"), c.read) << out;
    EXPECT_EQ(common::CEXArrayReader(tree.GetArray("r")).GetString(0, "?"), c.read) << out;
    EXPECT_EQ(tree.GetInt("after", 0), 5) << out;
  }
}

TEST(DumpWriter, NonFiniteFloatsAreWrittenAsFiniteValuesTheReaderTakes) {
  const float inf = std::numeric_limits<float>::infinity();
  const float max = std::numeric_limits<float>::max();
  struct SCase {
    float value;
    float read;
  };
  const SCase cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {-std::numeric_limits<float>::quiet_NaN(), 0.0f},
      {inf, max},
      {-inf, -max},
      {max, max},
      {-2.5f, -2.5f},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(FiniteDumpFloat(c.value), c.read) << c.value;
    std::string out = "D\r\n";
    const std::string indent = kDumpNestUnit;
    CDumpWriter w(indent, out);
    w.WriteFloat("f", c.value);
    w.WriteFloats("t", {1.0f, c.value});
    const common::CInterfacePtr<IEXReader> reader = partstest::ReadEXText(out);
    ASSERT_TRUE(reader.IsNotNull()) << out;
    const common::CEXTreeReader tree(reader->GetNode("D"));
    EXPECT_EQ(tree.GetFloat("f", 7.0f), c.read) << out;
    EXPECT_EQ(common::CEXArrayReader(tree.GetArray("t")).GetFloat(1, 7.0f), c.read) << out;
  }
}

}  // namespace
