// The step record and the step list: defaults, equality, the EX dump and
// reading it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionprocess.h"
#include "parts/construction/constructionstream.h"
#include "parts/core/dumpwriter.h"
#include "tests/parts/partstest.h"

namespace {

using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;
using partstest::ToSJIS;

// Renders the step's dump with an empty indent into a string.
std::string DumpOf(const CConstructionProcess& step) {
  std::string out;
  const std::string indent;
  partsengine::CDumpWriter writer(indent, out);
  step.DumpText(writer);
  return out;
}

// Wraps the body under a node named S, converts it to SJIS, parses it, and reads that node at the
// given version (45 by default). A failed parse is reported, but ReadEX still runs on a reader
// built from a null node.
CConstructionProcess ReadOf(const std::string& utf8Body, int32_t version = 45) {
  const auto reader = partstest::ReadEXText(ToSJIS("S\r\n" + utf8Body));
  EXPECT_TRUE(reader.IsNotNull()) << utf8Body;
  CConstructionProcess step;
  step.ReadEX(version, common::CEXTreeReader(reader ? reader->GetNode("S") : nullptr));
  return step;
}

TEST(ConstructionProcess, DefaultsAndTheirDump) {
  const CConstructionProcess step;
  // The constructor's defaults differ from ReadEX's defaults for absent keys, which are tested
  // below: command -1, interpolation 1, line width 0, font size 16.
  EXPECT_EQ(step.Command, -1);
  EXPECT_EQ(step.InterpolationType, 1);
  EXPECT_EQ(step.LineWidth, 0);
  EXPECT_EQ(step.TextProperty.fontSize, 16);
  // The dump writes every field in a fixed order, one CRLF-ended line each. This includes fields
  // left at zero.
  EXPECT_EQ(DumpOf(step),
            ToSJIS("コマンド = -1\r\n補間タイプ = 1\r\n元矩形 = [0, 0, 0, 0]\r\n先矩形 = [0, 0, 0, 0, 0, 0]\r\n"
                   "色１ = [0, 0, 0, 0]\r\n色２ = [0, 0, 0, 0]\r\n文字間隔 = 0\r\n行間隔 = 0\r\nフォントタイプ = 0\r\n"
                   "フォントサイズ = 16\r\nフォント色 = [255, 255, 255]\r\nフォント太さ = 0.000000\r\n"
                   "フォント縁取り = 0.000000\r\nフォント縁取り色 = [0, 0, 0]\r\nテキスト = \"\"\r\nＣＧ名 = \"\"\r\n"
                   "全体 = 0\r\nブラー = 0\r\n半径 = [0, 0]\r\n線の幅 = 0\r\n丸め = [0, 0]\r\n回転角度 = 0\r\n"
                   "円弧角度 = [0, 0]\r\n"));
}

TEST(ConstructionProcess, EqualityLooksAtEveryField) {
  CConstructionProcess a;
  a.Command = 43;
  a.Points = {1, 2, 3};  // odd length is kept as it is
  CConstructionProcess b = a;
  EXPECT_EQ(a, b);
  // The font colour's alpha is not shown in the dump, yet it still counts for equality.
  b.TextProperty.color.a = 254;
  EXPECT_NE(a, b) << "the font colour's alpha";
  b = a;
  b.Points.push_back(4);
  EXPECT_NE(a, b);
  b = a;
  b.Rounding[1] = true;
  EXPECT_NE(a, b);
  b = a;
  b.InterpolationType = 2;
  EXPECT_NE(a, b);
  // An IEEE NaN compares unequal to itself, so a step holding one is unequal even to its own copy.
  a.TextProperty.weight = std::nanf("");
  b = a;
  EXPECT_NE(a, b) << "a NaN weight equals nothing, not even its copy";

  CConstructionProcessList one, two;
  one.Append(b);
  EXPECT_NE(one, two);
  two.Append(b);
  // List equality compares the steps themselves, so the NaN carries through to the lists.
  EXPECT_NE(one, two) << "steps with NaN never match";
  // An index before the start or past the end returns a default-constructed step rather than
  // failing.
  EXPECT_EQ(one.At(-1), CConstructionProcess());
  EXPECT_EQ(one.At(1), CConstructionProcess());
  EXPECT_EQ(one.At(0).Command, 43);
}

TEST(ConstructionProcess, ReadEXDefaultsAndConversions) {
  const CConstructionProcess bare = ReadOf("*\t全体 = 2\r\n");
  // An absent key yields these defaults: command 0, line width 1, font size 0, interpolation 0.
  EXPECT_EQ(bare.Command, 0) << "no command: kind 0";
  EXPECT_EQ(bare.LineWidth, 1);
  EXPECT_EQ(bare.TextProperty.fontSize, 0) << "an absent size reads 0";
  EXPECT_EQ(bare.InterpolationType, 0);
  // The value 2 is not 1, so the flag stays false.
  EXPECT_FALSE(bare.Whole) << "only 1 is true";
  EXPECT_TRUE(bare.Points.empty());

  const CConstructionProcess colours =
      ReadOf("*\tコマンド = 18\r\n*\t色１ = [1, 2, 3, 77]\r\n*\tフォント色 = [300, -5, 20]\r\n*\t丸め = [1, 2]\r\n"
             "*\t補間タイプ = 258\r\n*\t座標一覧 = [5, 6, 7]\r\n",
             43);
  // At version 43, kind 18 is rewritten to 30; from version 44 on it is kept as 18.
  EXPECT_EQ(colours.Command, 30) << "kind 18 before version 44 is the line with alpha";
  EXPECT_EQ(colours.Color1[3], 77);
  // Font colour channels are clamped to 0..255: 300 reads as 255 and -5 reads as 0. With only
  // three values given, alpha becomes 255.
  EXPECT_EQ(colours.TextProperty.color.r, 255);
  EXPECT_EQ(colours.TextProperty.color.g, 0);
  EXPECT_EQ(colours.TextProperty.color.b, 20);
  EXPECT_EQ(colours.TextProperty.color.a, 255);
  // Rounding reads each element the same way: 1 is true, and 2 is false.
  EXPECT_TRUE(colours.Rounding[0]);
  EXPECT_FALSE(colours.Rounding[1]);
  // 258 reads as 2, its low byte.
  EXPECT_EQ(colours.InterpolationType, 2);
  EXPECT_EQ(colours.Points, (std::vector<int32_t>{5, 6, 7}));
  EXPECT_EQ(ReadOf("*\tコマンド = 18\r\n", 44).Command, 18);
}

TEST(ConstructionProcess, TheDumpReadsBackEqual) {
  CConstructionProcess step;
  step.Command = 93;
  step.InterpolationType = 2;
  const int32_t dest[6] = {1, -2, 3, 4, 50, 60};
  std::copy(dest, dest + 6, step.DestRect);
  step.SourceRect[2] = 9;
  // These values lie outside a byte. The equality at the end shows that the dump and read keep
  // Color1 and Color2 as plain ints, unlike the clamped font colour.
  step.Color1[0] = 300;
  step.Color2[3] = -4;
  step.Blur = 8;
  step.CharSpacing = -1;
  step.LineSpacing = 2;
  step.TextProperty.Construct(3, 20, 10, 20, 30, 1.5f, 2.25f, 40, 50, 60);
  // A quote, a backslash and a newline test the string quoting in both directions.
  step.Text = ToSJIS("文字\"と\\記号\n");
  step.CGName = "abc";
  step.Whole = true;
  step.Radius[0] = 5;
  step.Radius[1] = 9;
  step.LineWidth = 6;
  step.Rounding[1] = true;
  step.RotationAngle = -90;
  step.ArcAngles[0] = 30;
  step.ArcAngles[1] = 270;
  step.Points = {0, 0, 10, 0, 10, 10};
  const std::string dump = DumpOf(step);
  std::string indented;
  // Prefixes each CRLF-ended dump line with "*\t" so it becomes a child line of node S, the same
  // form ReadOf builds.
  for (size_t start = 0; start < dump.size();) {
    const size_t end = dump.find("\r\n", start);
    indented += "*\t" + dump.substr(start, end + 2 - start);
    start = end + 2;
  }
  const auto reader = partstest::ReadEXText("S\r\n" + indented);
  ASSERT_TRUE(reader.IsNotNull()) << dump;
  CConstructionProcess read;
  read.ReadEX(45, common::CEXTreeReader(reader->GetNode("S")));
  EXPECT_EQ(read, step) << dump;
}

// ---------------------------------------------------------------------------
// Kind setters

// A step whose every field holds a value no setter gives.
CConstructionProcess BusyStep() {
  CConstructionProcess step;
  step.Command = 99;
  step.InterpolationType = 77;
  // SourceRect, Color1 and Color2 hold four values each; DestRect, filled next, holds six.
  for (int32_t* field : {step.SourceRect, step.Color1, step.Color2})
    std::fill_n(field, 4, -7);
  std::fill_n(step.DestRect, 6, -7);
  step.Blur = step.CharSpacing = step.LineSpacing = -7;
  step.Text = "busy text";
  step.CGName = "busy cg";
  step.Whole = true;
  step.Radius[0] = step.Radius[1] = -7;
  step.LineWidth = step.RotationAngle = -7;
  step.Rounding[0] = step.Rounding[1] = true;
  step.ArcAngles[0] = step.ArcAngles[1] = -7;
  step.Points = {-7, -7};
  return step;
}

// Each setter takes its kind's fields in the order the save stream keeps
// them: given 1001, 1002, ... (5 for a flag), the stream after the kind
// reads back the same values in order (a flag as 1).  Fields outside the
// kind keep their values.
TEST(ConstructionProcess, KindSettersFillTheirKindsFieldsInStreamOrder) {
  using Set = void (*)(CConstructionProcess&, const std::vector<int32_t>&);
  // One setter under test: its kind, its field layout in stream order, and a call that feeds it
  // the values.
  struct SCase {
    int32_t kind;
    const char* layout;  // i: int32, b: flag
    Set set;
  };
// Wraps a setter call in a non-capturing lambda so it fits the Set pointer type; the (void)v
// covers setters that read nothing from v.
#define TAZRE_SET(expr) [](CConstructionProcess& s, const std::vector<int32_t>& v) { (void)v; s.expr; }
  const SCase cases[] = {
      {3, "iiiiiiib", TAZRE_SET(SetFill(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))},
      {4, "iiiiiiiib", TAZRE_SET(SetBlendFill(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {6, "iiiiiiiib", TAZRE_SET(SetFillWithAlpha(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {9, "iiiiiiiiiib",
       TAZRE_SET(SetGradient(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {10, "iiiiiiiibi",
       TAZRE_SET(SetRectanglePixel(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]))},
      {25, "iiiiiib", TAZRE_SET(SetAlphaMapGradientVertical(v[0], v[1], v[2], v[3], v[4], v[5], v[6]))},
      {26, "iiiiiib", TAZRE_SET(SetAlphaMapGradientHorizontal(v[0], v[1], v[2], v[3], v[4], v[5], v[6]))},
      {30, "iiiiiiiiibi",
       TAZRE_SET(SetLinePixelAlpha(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {111, "iiiiiiiii",
       TAZRE_SET(SetFillEllipseInRectPixelAlpha(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {112, "iiiiii", TAZRE_SET(SetFillEllipseAlphaOnly(v[0], v[1], v[2], v[3], v[4], v[5]))},
      {113, "iiiiii", TAZRE_SET(SetFillEllipseInRectAlphaOnly(v[0], v[1], v[2], v[3], v[4], v[5]))},
      {114, "iiiiiiiii", TAZRE_SET(SetFillEllipseBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {115, "iiiiiiiii",
       TAZRE_SET(SetFillEllipseInRectBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {116, "iiiiiiiii",
       TAZRE_SET(SetFillEllipseAlphaBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {117, "iiiiiiiii",
       TAZRE_SET(SetFillEllipseInRectAlphaBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]))},
      {118, "iiiiiiiiii",
       TAZRE_SET(SetFillSectorPixel(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]))},
      {119, "iiiiiiiiii",
       TAZRE_SET(SetFillSectorInRectPixel(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]))},
      {120, "iiiiiiiiiii",
       TAZRE_SET(SetFillSectorPixelAlpha(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {121, "iiiiiiiiiii",
       TAZRE_SET(SetFillSectorInRectPixelAlpha(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {122, "iiiiiiii", TAZRE_SET(SetFillSectorAlphaOnly(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))},
      {123, "iiiiiiii", TAZRE_SET(SetFillSectorInRectAlphaOnly(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]))},
      {124, "iiiiiiiiiii",
       TAZRE_SET(SetFillSectorBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {125, "iiiiiiiiiii",
       TAZRE_SET(SetFillSectorInRectBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {126, "iiiiiiiiiii",
       TAZRE_SET(SetFillSectorAlphaBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
      {127, "iiiiiiiiiii",
       TAZRE_SET(SetFillSectorInRectAlphaBlend(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]))},
  };
#undef TAZRE_SET
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind);
    std::vector<int32_t> values;
    for (const char* f = c.layout; *f != '\0'; ++f)
      values.push_back(*f == 'b' ? 5 : 1001 + int32_t(f - c.layout));
    // Starting from BusyStep makes any field the setter fails to set, or sets wrongly, show up as
    // a mismatch.
    CConstructionProcess step = BusyStep();
    c.set(step, values);
    EXPECT_EQ(step.Command, c.kind);
    fileimage::CFileImageMaker writer;
    // The stream starts with the kind, followed by the kind's own fields.
    partsengine::WriteConstructionStep(writer, step, partsengine::kConstructionStreamVersion);
    fileimage::CFileImageAnalyser reader(writer.GetData(), writer.GetSize());
    int32_t kind = 0;
    ASSERT_TRUE(reader.ReadInt32(kind));
    EXPECT_EQ(kind, c.kind);
    for (const char* f = c.layout; *f != '\0'; ++f) {
      const size_t at = size_t(f - c.layout);
      if (*f == 'b') {
        uint8_t flag = 0;
        ASSERT_TRUE(reader.ReadU8(flag));
        // The flag was set from 5 but is stored as 1.
        EXPECT_EQ(flag, 1) << "field " << at;
      } else {
        int32_t value = 0;
        ASSERT_TRUE(reader.ReadInt32(value));
        EXPECT_EQ(value, values[at]) << "field " << at;
      }
    }
    // The kind writes nothing beyond its listed fields.
    EXPECT_TRUE(reader.IsAtEnd());
    // No kind here has a text, a CG name, a blur or points.
    EXPECT_EQ(step.Text, "busy text");
    EXPECT_EQ(step.CGName, "busy cg");
    EXPECT_EQ(step.Blur, -7);
    EXPECT_EQ(step.Points, (std::vector<int32_t>{-7, -7}));
    // No setter in the table changes the interpolation.
    EXPECT_EQ(step.InterpolationType, 77);
  }

  // The two kinds whose setters take their fields in an order of their own.
  CConstructionProcess part = BusyStep();
  // Argument order: CG name, destination x, y, width and height, then the source rectangle, then
  // the interpolation.
  part.SetCGPartCopy("part", 1, 2, 3, 4, 5, 6, 7, 8, 9);
  CConstructionProcess expected = BusyStep();
  expected.Command = 12;
  expected.CGName = "part";
  expected.DestRect[0] = 1, expected.DestRect[1] = 2, expected.DestRect[4] = 3, expected.DestRect[5] = 4;
  expected.SourceRect[0] = 5, expected.SourceRect[1] = 6, expected.SourceRect[2] = 7, expected.SourceRect[3] = 8;
  expected.InterpolationType = 9;
  EXPECT_EQ(part, expected);
  textsurface::CTextSurfaceProperty property;
  property.fontSize = 40;
  CConstructionProcess text = BusyStep();
  // Argument order: position, text, font property, then character spacing and line spacing; all
  // other fields keep BusyStep's values.
  text.SetTextBlend(11, 12, "hello", property, 13, 14);
  expected = BusyStep();
  expected.Command = 7;
  expected.DestRect[0] = 11, expected.DestRect[1] = 12;
  expected.Text = "hello";
  expected.TextProperty = property;
  expected.CharSpacing = 13, expected.LineSpacing = 14;
  EXPECT_EQ(text, expected);
  CConstructionProcess surface = BusyStep();
  // Only the kind and the CG name change.
  surface.SetCreateCGSurface("cg");
  expected = BusyStep();
  expected.Command = 2;
  expected.CGName = "cg";
  EXPECT_EQ(surface, expected);
}

}  // namespace
