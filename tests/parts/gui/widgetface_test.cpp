// The shared widget face record: its pieces in a record in the order a model
// asks for them, its setters, and its key rows walked through a field path
// by the dump and the EX reading of a small model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/gui/widgetface.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "tests/parts/partstest.h"

namespace {

using namespace partsengine;
using P = EWidgetFacePiece;

// Every field is moved from its default, including a negative height, a colour channel above 255
// and a negative character spacing, so a round trip that lost sign or range would show.
SWidgetFace SampleFace() {
  SWidgetFace face;
  face.width = 120;
  face.height = -7;
  face.marginX = 4;
  face.marginY = 9;
  face.enabled = false;
  face.colour[0] = 1;
  face.colour[1] = 2;
  face.colour[2] = 300;
  face.textProperty.Construct(2, 18, 10, 20, 30, 1.5f, 2.0f, 40, 50, 60);
  face.cgName = "cg";
  face.flatName = "flat";
  face.charSpacing = -2;
  face.lineSpacing = 5;
  return face;
}

// Save writes only the pieces listed and in the list's order rather than the struct's field order;
// the record written by hand pins that layout byte for byte.
TEST(WidgetFace, PiecesAreWrittenAndReadInTheOrderGiven) {
  const SWidgetFace face = SampleFace();
  fileimage::CFileImageMaker pieces;
  face.Save(pieces, {P::kLineSpacing, P::kCGName, P::kSize, P::kEnabled, P::kFont, P::kMargin, P::kColour,
                     P::kFlatName, P::kCharSpacing});
  // The same fields written one by one.
  fileimage::CFileImageMaker byHand;
  byHand.WriteInt32(5);
  byHand.WriteCString("cg");
  byHand.WriteInt32(120);
  byHand.WriteInt32(-7);
  byHand.WriteBool(false);
  // The font piece is exactly what WriteWidgetFont writes for the text property.
  WriteWidgetFont(byHand, face.textProperty);
  byHand.WriteInt32(4);
  byHand.WriteInt32(9);
  // The colour piece is three int32 channels.
  for (int32_t channel : {1, 2, 300})
    byHand.WriteInt32(channel);
  byHand.WriteCString("flat");
  byHand.WriteInt32(-2);
  EXPECT_EQ(pieces.GetBytes(), byHand.GetBytes());

  SWidgetFace read;
  fileimage::CFileImageAnalyser reader(pieces.GetData(), pieces.GetSize());
  ASSERT_TRUE(read.Load(reader, {P::kLineSpacing, P::kCGName, P::kSize, P::kEnabled, P::kFont, P::kMargin,
                                 P::kColour, P::kFlatName, P::kCharSpacing}));
  EXPECT_TRUE(reader.IsAtEnd());
  // Saving the loaded face with the same list gives the same bytes, so Load took every piece
  // whole.
  fileimage::CFileImageMaker again;
  read.Save(again, {P::kLineSpacing, P::kCGName, P::kSize, P::kEnabled, P::kFont, P::kMargin, P::kColour,
                    P::kFlatName, P::kCharSpacing});
  EXPECT_EQ(again.GetBytes(), pieces.GetBytes());

  // A short record fails at its piece; the pieces before it stay read.
  fileimage::CFileImageMaker shortRecord;
  // Only the size piece is written, then one lone byte; Load fails at a later piece in its list,
  // while width and height keep what was already read.
  face.Save(shortRecord, {P::kSize});
  shortRecord.WriteU8(1);
  SWidgetFace partial;
  fileimage::CFileImageAnalyser shortReader(shortRecord.GetData(), shortRecord.GetSize());
  EXPECT_FALSE(partial.Load(shortReader, {P::kSize, P::kEnabled, P::kCharSpacing}));
  EXPECT_EQ(partial.width, 120);
  EXPECT_EQ(partial.height, -7);
  EXPECT_TRUE(partial.enabled);
}

// A setter raises the caller's flag only when the new value differs, so setting the sample face's
// own values leaves it false.
TEST(WidgetFace, SettersMarkChangedOnlyForADifferentValue) {
  SWidgetFace face = SampleFace();
  const textsurface::CTextSurfaceProperty look = face.textProperty;
  bool changed = false;
  face.SetSize(120, -7, changed);
  face.SetMargin(4, 9, changed);
  face.SetEnabled(false, changed);
  face.SetColour(1, 2, 300, changed);
  face.SetTextProperty(look, changed);
  face.SetCGName("cg", changed);
  face.SetFlatName("flat", changed);
  face.SetCharSpacing(-2, changed);
  face.SetLineSpacing(5, changed);
  EXPECT_FALSE(changed);
  face.SetSize(120, 8, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(face.height, 8);
  // The flag is kept by the caller, so it is reset before the font check.
  changed = false;
  // Changing just one channel of the edge colour counts as a change, so the whole text property
  // takes part in the comparison.
  textsurface::CTextSurfaceProperty other = look;
  other.edgeColor.g = 51;
  face.SetTextProperty(other, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(face.textProperty.edgeColor.g, 51);
}

// A model keeping a face among its own fields, its rows interleaved.
struct SFaceHolder {
  // Defaults to 3; the row's default of 11 applies only when the EX text lacks the key.
  int32_t own = 3;
  SWidgetFace face;
  std::string seenCGName;
  // Used as the CG name row's setter, so seenCGName shows that the EX reading goes through this
  // method.
  void SetCGName(const std::string& name) {
    face.cgName = name;
    seenCGName = name;
  }

  static const WidgetKeys<SFaceHolder>& Keys() {
    using M = SFaceHolder;
    using K = SWidgetKeyRows<M>;
    using F = SWidgetFaceRows<M, &M::face>;
    // Rows are dumped in this order, which is why the size line is expected at offset 0 of the
    // dump; the table is built once as a function-local static.
    static const WidgetKeys<M> keys = {
        F::Size(200, 30),
        K::IntKey<&M::own>("own", 11),
        F::Margin(8, 2),
        F::Enabled("on", 1),
        F::Colour(7),
        F::Font(16, 255),
        F::CGName<&M::SetCGName>(),
        F::FlatName(),
        F::CharSpacing(),
        F::LineSpacing(),
    };
    return keys;
  }
};

TEST(WidgetFace, RowsDumpAndReadTheFaceThroughTheModel) {
  SFaceHolder holder;
  holder.face = SampleFace();
  std::string dump;
  const std::string indent = "*\t";
  CDumpWriter writer(indent, dump);
  DumpWidgetKeys(SFaceHolder::Keys(), holder, writer);
  EXPECT_EQ(dump.find(partstest::ToSJIS("*\tサイズ = [120, -7]")), 0u) << dump;
  EXPECT_NE(dump.find("*\town = 3\r\n"), std::string::npos);
  EXPECT_NE(dump.find(partstest::ToSJIS("*\tマージン = [4, 9]")), std::string::npos);
  EXPECT_NE(dump.find("*\ton = 0\r\n"), std::string::npos);
  EXPECT_NE(dump.find(partstest::ToSJIS("*\tボタンの色 = [1, 2, 300]")), std::string::npos);
  EXPECT_NE(dump.find(partstest::ToSJIS("*\tフォントサイズ = 18\r\n")), std::string::npos);
  EXPECT_NE(dump.find(partstest::ToSJIS("*\t行間隔 = 5\r\n")), std::string::npos);

  const auto tree = partstest::ReadEXText("S\r\n" + dump);
  ASSERT_TRUE(tree);
  SFaceHolder read;
  // The faces are then compared through their full records rather than field by field.
  ReadWidgetKeys(SFaceHolder::Keys(), read, common::CEXTreeReader(tree->GetNode("S")));
  EXPECT_EQ(read.seenCGName, "cg");
  fileimage::CFileImageMaker a, b;
  const std::initializer_list<P> all = {P::kSize,   P::kMargin,   P::kEnabled,     P::kColour,     P::kFont,
                                        P::kCGName, P::kFlatName, P::kCharSpacing, P::kLineSpacing};
  holder.face.Save(a, all);
  read.face.Save(b, all);
  EXPECT_EQ(a.GetBytes(), b.GetBytes());
  EXPECT_EQ(read.own, 3);

  // Absent keys read as the rows' defaults.
  const auto empty = partstest::ReadEXText("S\r\n*\tx = 0\r\n");
  ASSERT_TRUE(empty);
  SFaceHolder defaults;
  // Starting from the sample face shows that absent keys overwrite fields with the rows' defaults
  // instead of leaving them as they were.
  defaults.face = SampleFace();
  ReadWidgetKeys(SFaceHolder::Keys(), defaults, common::CEXTreeReader(empty->GetNode("S")));
  EXPECT_EQ(defaults.face.width, 200);
  EXPECT_EQ(defaults.face.height, 30);
  EXPECT_EQ(defaults.own, 11);
  EXPECT_EQ(defaults.face.marginX, 8);
  EXPECT_EQ(defaults.face.marginY, 2);
  EXPECT_TRUE(defaults.face.enabled);
  EXPECT_EQ(defaults.face.colour[2], 7);
  EXPECT_EQ(defaults.face.textProperty.fontSize, 16);
  EXPECT_EQ(defaults.face.textProperty.color.r, 255);
  // The CG name and character spacing rows take no default argument and read here as empty and 0.
  EXPECT_EQ(defaults.face.cgName, "");
  EXPECT_EQ(defaults.face.charSpacing, 0);
}

}  // namespace
