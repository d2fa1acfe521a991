// The step record and the step list: defaults, equality, the EX dump and
// reading it back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionprocess.h"
#include "parts/gui/dumpwriter.h"
#include "tests/parts/partstest.h"

namespace {

using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;
using partstest::ToSJIS;

std::string DumpOf(const CConstructionProcess& step) {
  std::string out;
  const std::string indent;
  partsengine::CDumpWriter writer(indent, out);
  step.DumpText(writer);
  return out;
}

CConstructionProcess ReadOf(const std::string& utf8Body, int32_t version = 45) {
  const auto reader = partstest::ReadEXText(ToSJIS("S\r\n" + utf8Body));
  EXPECT_TRUE(reader.IsNotNull()) << utf8Body;
  CConstructionProcess step;
  step.ReadEX(version, common::CEXTreeReader(reader ? reader->GetNode("S") : nullptr));
  return step;
}

TEST(ConstructionProcess, DefaultsAndTheirDump) {
  const CConstructionProcess step;
  EXPECT_EQ(step.Command, -1);
  EXPECT_EQ(step.InterpolationType, 1);
  EXPECT_EQ(step.LineWidth, 0);
  EXPECT_EQ(step.TextProperty.fontSize, 16);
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
  a.TextProperty.weight = std::nanf("");
  b = a;
  EXPECT_NE(a, b) << "a NaN weight equals nothing, not even its copy";

  CConstructionProcessList one, two;
  one.Append(b);
  EXPECT_NE(one, two);
  two.Append(b);
  EXPECT_NE(one, two) << "steps with NaN never match";
  EXPECT_EQ(one.At(-1), CConstructionProcess());
  EXPECT_EQ(one.At(1), CConstructionProcess());
  EXPECT_EQ(one.At(0).Command, 43);
}

TEST(ConstructionProcess, ReadEXDefaultsAndConversions) {
  const CConstructionProcess bare = ReadOf("*\t全体 = 2\r\n");
  EXPECT_EQ(bare.Command, 0) << "no command: kind 0";
  EXPECT_EQ(bare.LineWidth, 1);
  EXPECT_EQ(bare.TextProperty.fontSize, 0) << "an absent size reads 0";
  EXPECT_EQ(bare.InterpolationType, 0);
  EXPECT_FALSE(bare.Whole) << "only 1 is true";
  EXPECT_TRUE(bare.Points.empty());

  const CConstructionProcess colours =
      ReadOf("*\tコマンド = 18\r\n*\t色１ = [1, 2, 3, 77]\r\n*\tフォント色 = [300, -5, 20]\r\n*\t丸め = [1, 2]\r\n"
             "*\t補間タイプ = 258\r\n*\t座標一覧 = [5, 6, 7]\r\n",
             43);
  EXPECT_EQ(colours.Command, 30) << "kind 18 before version 44 is the line with alpha";
  EXPECT_EQ(colours.Color1[3], 77);
  EXPECT_EQ(colours.TextProperty.color.r, 255);
  EXPECT_EQ(colours.TextProperty.color.g, 0);
  EXPECT_EQ(colours.TextProperty.color.b, 20);
  EXPECT_EQ(colours.TextProperty.color.a, 255);
  EXPECT_TRUE(colours.Rounding[0]);
  EXPECT_FALSE(colours.Rounding[1]);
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
  step.Color1[0] = 300;
  step.Color2[3] = -4;
  step.Blur = 8;
  step.CharSpacing = -1;
  step.LineSpacing = 2;
  step.TextProperty.Construct(3, 20, 10, 20, 30, 1.5f, 2.25f, 40, 50, 60);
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

}  // namespace
