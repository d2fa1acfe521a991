/*
 * Fills, compares, dumps and reads the construction step record, and gives bounds-checked access
 * to the step list. Kind setters write Command and the fields their kind uses through the private
 * SetRect, SetRadii and SetColor1 helpers. Several kinds reuse the setter of a similar kind and
 * then overwrite Command, so that assignment must stay last. DumpText writes the keys that ReadEX
 * reads back under the same names, and ReadEX also maps kind 18 of older data to 30.
 */
#include "parts/construction/constructionprocess.h"

#include <algorithm>

#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"

namespace partsengine {

namespace {

// Compares the first n elements of two int arrays; both must hold at least n.
bool SameInts(const int32_t* a, const int32_t* b, int n) { return std::equal(a, a + n, b); }

// All four channels, alpha included, must match.
bool SameColor(const common::SColor& a, const common::SColor& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Only font type, size, colour, weight, edge width and edge colour take part; any other member of
// the text property is ignored when steps are compared.
bool SameLook(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b) {
  return a.fontType == b.fontType && a.fontSize == b.fontSize && SameColor(a.color, b.color) &&
         a.weight == b.weight && a.edgeWidth == b.edgeWidth && SameColor(a.edgeColor, b.edgeColor);
}

// n ints of an array key, each 0 when the array or the element is missing.
void ReadInts(const common::CEXTreeReader& tree, const std::string& key, int32_t* out, int n) {
  const common::CEXArrayReader array(tree.GetArray(key));
  for (int i = 0; i < n; ++i)
    out[i] = array.GetInt(i, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Kind setters

void CConstructionProcess::SetRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Fills x, y, width and height at DestRect 0, 1, 4 and 5, and leaves DestRect 2 and 3, the line
  // end points, untouched.
  DestRect[0] = x;
  DestRect[1] = y;
  DestRect[4] = w;
  DestRect[5] = h;
}

// Sets the centre at DestRect 0 and 1 and the radii in Radius; the width and height slots keep
// their values.
void CConstructionProcess::SetRadii(int32_t x, int32_t y, int32_t rx, int32_t ry) {
  DestRect[0] = x;
  DestRect[1] = y;
  Radius[0] = rx;
  Radius[1] = ry;
}

void CConstructionProcess::SetColor1(int32_t r, int32_t g, int32_t b, int32_t a) {
  // Sets the colour first and then only the alpha. The three-value form alone leaves Color1[3] as
  // it was.
  SetColor1(r, g, b);
  Color1[3] = a;
}

void CConstructionProcess::SetColor1(int32_t r, int32_t g, int32_t b) {
  Color1[0] = r;
  Color1[1] = g;
  Color1[2] = b;
}

void CConstructionProcess::SetCreateCGSurface(const std::string& name) {
  // Only Command and the name change; every other field keeps its value.
  Command = 2;
  CGName = name;
}

void CConstructionProcess::SetFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                                   int32_t whole) {
  Command = 3;
  SetRect(x, y, w, h);
  SetColor1(r, g, b);
  // Any nonzero flag is true here, while ReadEX takes only 1 as true.
  Whole = whole != 0;
}

void CConstructionProcess::SetBlendFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                                        int32_t a, int32_t whole) {
  Command = 4;
  SetRect(x, y, w, h);
  SetColor1(r, g, b, a);
  Whole = whole != 0;
}

void CConstructionProcess::SetFillWithAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g,
                                            int32_t b, int32_t a, int32_t whole) {
  // Reuses the blend fill fields and then replaces their Command 4 with 6. Swapping the two lines
  // would leave the step as a blend fill.
  SetBlendFill(x, y, w, h, r, g, b, a, whole);
  Command = 6;
}

void CConstructionProcess::SetTextBlend(int32_t x, int32_t y, const std::string& text,
                                        const textsurface::CTextSurfaceProperty& property, int32_t charSpacing,
                                        int32_t lineSpacing) {
  Command = 7;
  // Sets only the position, so DestRect 4 and 5 keep their values; the whole text look is copied
  // from property.
  DestRect[0] = x;
  DestRect[1] = y;
  Text = text;
  TextProperty = property;
  CharSpacing = charSpacing;
  LineSpacing = lineSpacing;
}

void CConstructionProcess::SetGradient(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g, int32_t b,
                                       int32_t r2, int32_t g2, int32_t b2, int32_t whole) {
  Command = 9;
  SetRect(x, y, w, h);
  SetColor1(r, g, b);
  // Only the RGB of the second colour is set; Color2[3] keeps its value.
  Color2[0] = r2;
  Color2[1] = g2;
  Color2[2] = b2;
  Whole = whole != 0;
}

void CConstructionProcess::SetRectanglePixel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r, int32_t g,
                                             int32_t b, int32_t width, int32_t corner, int32_t angle) {
  Command = 10;
  SetRect(x, y, w, h);
  SetColor1(r, g, b);
  LineWidth = width;
  // Rectangles use the corner flag, Rounding[1]; lines use Rounding[0].
  Rounding[1] = corner != 0;
  RotationAngle = angle;
}

void CConstructionProcess::SetCGPartCopy(const std::string& name, int32_t x, int32_t y, int32_t w, int32_t h,
                                         int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint8_t interpolation) {
  // The destination goes into DestRect through SetRect and the cut into SourceRect, and the
  // interpolation is stored as the given byte. Only Command 12 is set here, although CGPart reads
  // the same fields for every CG part kind.
  Command = 12;
  CGName = name;
  SetRect(x, y, w, h);
  SourceRect[0] = sx;
  SourceRect[1] = sy;
  SourceRect[2] = sw;
  SourceRect[3] = sh;
  InterpolationType = interpolation;
}

void CConstructionProcess::SetAlphaMapGradientVertical(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a,
                                                       int32_t a2, int32_t whole) {
  Command = 25;
  SetRect(x, y, w, h);
  // Only the alpha slots of the two colours are set; their RGB values stay as they were.
  Color1[3] = a;
  Color2[3] = a2;
  Whole = whole != 0;
}

void CConstructionProcess::SetAlphaMapGradientHorizontal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a,
                                                         int32_t a2, int32_t whole) {
  SetAlphaMapGradientVertical(x, y, w, h, a, a2, whole);
  // Uses the same fields as the vertical alpha gradient; only Command differs.
  Command = 26;
}

void CConstructionProcess::SetLinePixelAlpha(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t r, int32_t g,
                                             int32_t b, int32_t a, int32_t width, int32_t end, int32_t angle) {
  Command = 30;
  // Both end points go into DestRect 0 to 3; DestRect 4 and 5 keep their values.
  DestRect[0] = x1;
  DestRect[1] = y1;
  DestRect[2] = x2;
  DestRect[3] = y2;
  SetColor1(r, g, b, a);
  LineWidth = width;
  Rounding[0] = end != 0;
  RotationAngle = angle;
}

void CConstructionProcess::SetFillEllipseInRectPixelAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                                                          int32_t g, int32_t b, int32_t a, int32_t angle) {
  Command = 111;
  SetRect(x, y, w, h);
  SetColor1(r, g, b, a);
  RotationAngle = angle;
}

void CConstructionProcess::SetFillEllipseAlphaOnly(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t a,
                                                   int32_t angle) {
  Command = 112;
  SetRadii(x, y, rx, ry);
  // Alpha only: the RGB of Color1 keeps its values.
  Color1[3] = a;
  RotationAngle = angle;
}

void CConstructionProcess::SetFillEllipseInRectAlphaOnly(int32_t x, int32_t y, int32_t w, int32_t h, int32_t a,
                                                         int32_t angle) {
  Command = 113;
  SetRect(x, y, w, h);
  Color1[3] = a;
  RotationAngle = angle;
}

void CConstructionProcess::SetFillEllipseBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r, int32_t g,
                                               int32_t b, int32_t a, int32_t angle) {
  Command = 114;
  SetRadii(x, y, rx, ry);
  SetColor1(r, g, b, a);
  RotationAngle = angle;
}

void CConstructionProcess::SetFillEllipseInRectBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                                                     int32_t g, int32_t b, int32_t a, int32_t angle) {
  // The in-rect blend kinds share the in-rect pixel-alpha fields and differ only in Command, which
  // is written after the shared setter.
  SetFillEllipseInRectPixelAlpha(x, y, w, h, r, g, b, a, angle);
  Command = 115;
}

void CConstructionProcess::SetFillEllipseAlphaBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t r,
                                                    int32_t g, int32_t b, int32_t a, int32_t angle) {
  SetFillEllipseBlend(x, y, rx, ry, r, g, b, a, angle);
  Command = 116;
}

void CConstructionProcess::SetFillEllipseInRectAlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t r,
                                                          int32_t g, int32_t b, int32_t a, int32_t angle) {
  SetFillEllipseInRectPixelAlpha(x, y, w, h, r, g, b, a, angle);
  Command = 117;
}

void CConstructionProcess::SetFillSectorPixel(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start,
                                              int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t angle) {
  Command = 118;
  SetRadii(x, y, rx, ry);
  // Start angle, then sweep, in that order.
  ArcAngles[0] = start;
  ArcAngles[1] = sweep;
  SetColor1(r, g, b);
  RotationAngle = angle;
}

void CConstructionProcess::SetFillSectorInRectPixel(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                                                    int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t angle) {
  Command = 119;
  SetRect(x, y, w, h);
  ArcAngles[0] = start;
  ArcAngles[1] = sweep;
  SetColor1(r, g, b);
  RotationAngle = angle;
}

void CConstructionProcess::SetFillSectorPixelAlpha(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start,
                                                   int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a,
                                                   int32_t angle) {
  // Builds on the opaque sector with the three-value colour, then adds the alpha and its own
  // Command. Kinds 124 and 126 build on this in turn: SetFillSectorBlend passes through 118 and
  // 120 and ends with Command 124.
  SetFillSectorPixel(x, y, rx, ry, start, sweep, r, g, b, angle);
  Color1[3] = a;
  Command = 120;
}

void CConstructionProcess::SetFillSectorInRectPixelAlpha(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                                                         int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a,
                                                         int32_t angle) {
  // The in-rect sector follows the same chain: 119, then the alpha, then 121. Kinds 125 and 127
  // overwrite Command once more.
  SetFillSectorInRectPixel(x, y, w, h, start, sweep, r, g, b, angle);
  Color1[3] = a;
  Command = 121;
}

void CConstructionProcess::SetFillSectorAlphaOnly(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start,
                                                  int32_t sweep, int32_t a, int32_t angle) {
  Command = 122;
  SetRadii(x, y, rx, ry);
  ArcAngles[0] = start;
  ArcAngles[1] = sweep;
  Color1[3] = a;
  RotationAngle = angle;
}

void CConstructionProcess::SetFillSectorInRectAlphaOnly(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                                                        int32_t sweep, int32_t a, int32_t angle) {
  Command = 123;
  SetRect(x, y, w, h);
  ArcAngles[0] = start;
  ArcAngles[1] = sweep;
  Color1[3] = a;
  RotationAngle = angle;
}

void CConstructionProcess::SetFillSectorBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start,
                                              int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a,
                                              int32_t angle) {
  SetFillSectorPixelAlpha(x, y, rx, ry, start, sweep, r, g, b, a, angle);
  Command = 124;
}

void CConstructionProcess::SetFillSectorInRectBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                                                    int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a,
                                                    int32_t angle) {
  SetFillSectorInRectPixelAlpha(x, y, w, h, start, sweep, r, g, b, a, angle);
  Command = 125;
}

void CConstructionProcess::SetFillSectorAlphaBlend(int32_t x, int32_t y, int32_t rx, int32_t ry, int32_t start,
                                                   int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a,
                                                   int32_t angle) {
  SetFillSectorPixelAlpha(x, y, rx, ry, start, sweep, r, g, b, a, angle);
  Command = 126;
}

void CConstructionProcess::SetFillSectorInRectAlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                                                         int32_t sweep, int32_t r, int32_t g, int32_t b, int32_t a,
                                                         int32_t angle) {
  SetFillSectorInRectPixelAlpha(x, y, w, h, start, sweep, r, g, b, a, angle);
  Command = 127;
}

bool CConstructionProcess::operator==(const CConstructionProcess& o) const {
  // Compares every field, but the text property only through SameLook, and Points element by
  // element, so two steps whose points differ only in order are unequal.
  return Command == o.Command && InterpolationType == o.InterpolationType && SameInts(SourceRect, o.SourceRect, 4) &&
         SameInts(DestRect, o.DestRect, 6) && SameInts(Color1, o.Color1, 4) && SameInts(Color2, o.Color2, 4) &&
         Blur == o.Blur && CharSpacing == o.CharSpacing && LineSpacing == o.LineSpacing &&
         SameLook(TextProperty, o.TextProperty) && Text == o.Text && CGName == o.CGName && Whole == o.Whole &&
         SameInts(Radius, o.Radius, 2) && LineWidth == o.LineWidth && Rounding[0] == o.Rounding[0] &&
         Rounding[1] == o.Rounding[1] && RotationAngle == o.RotationAngle && SameInts(ArcAngles, o.ArcAngles, 2) &&
         Points == o.Points;
}

void CConstructionProcess::DumpText(CDumpWriter& w) const {
  const textsurface::CTextSurfaceProperty& t = TextProperty;
  w.WriteInt(SJIS("コマンド"), Command);
  w.WriteInt(SJIS("補間タイプ"), InterpolationType);
  w.WriteInts(SJIS("元矩形"), {SourceRect[0], SourceRect[1], SourceRect[2], SourceRect[3]});
  w.WriteInts(SJIS("先矩形"), {DestRect[0], DestRect[1], DestRect[2], DestRect[3], DestRect[4], DestRect[5]});
  w.WriteInts(SJIS("色１"), {Color1[0], Color1[1], Color1[2], Color1[3]});
  w.WriteInts(SJIS("色２"), {Color2[0], Color2[1], Color2[2], Color2[3]});
  w.WriteInt(SJIS("文字間隔"), CharSpacing);
  w.WriteInt(SJIS("行間隔"), LineSpacing);
  w.WriteInt(SJIS("フォントタイプ"), t.fontType);
  w.WriteInt(SJIS("フォントサイズ"), t.fontSize);
  // Font and edge colours are written as three values; their alpha is not dumped.
  w.WriteInts(SJIS("フォント色"), {t.color.r, t.color.g, t.color.b});
  w.WriteFloat(SJIS("フォント太さ"), t.weight);
  w.WriteFloat(SJIS("フォント縁取り"), t.edgeWidth);
  w.WriteInts(SJIS("フォント縁取り色"), {t.edgeColor.r, t.edgeColor.g, t.edgeColor.b});
  w.WriteString(SJIS("テキスト"), Text);
  w.WriteString(SJIS("ＣＧ名"), CGName);
  w.WriteBool(SJIS("全体"), Whole);
  w.WriteInt(SJIS("ブラー"), Blur);
  w.WriteInts(SJIS("半径"), {Radius[0], Radius[1]});
  w.WriteInt(SJIS("線の幅"), LineWidth);
  // Flags are written as 0 or 1, and ReadEX takes only 1 back as true.
  w.WriteInts(SJIS("丸め"), {Rounding[0] ? 1 : 0, Rounding[1] ? 1 : 0});
  w.WriteInt(SJIS("回転角度"), RotationAngle);
  w.WriteInts(SJIS("円弧角度"), {ArcAngles[0], ArcAngles[1]});
  // An empty point list writes no line.
  if (!Points.empty()) {
    std::string list;
    for (size_t i = 0; i < Points.size(); ++i) {
      if (i > 0)
        list += ", ";
      list += DumpIntText(Points[i]);
    }
    // Writes all points on one line, joined with a comma and a space inside brackets after the
    // key.
    w.WriteLine(SJIS("座標一覧") + " = [" + list + "]");
  }
}

void CConstructionProcess::ReadEX(int32_t version, const common::CEXTreeReader& tree) {
  // The arrays are read first. Each missing key or element leaves 0, so these fields end up 0
  // rather than keeping the record's defaults.
  ReadInts(tree, SJIS("元矩形"), SourceRect, 4);
  ReadInts(tree, SJIS("先矩形"), DestRect, 6);
  ReadInts(tree, SJIS("色１"), Color1, 4);
  ReadInts(tree, SJIS("色２"), Color2, 4);
  ReadInts(tree, SJIS("半径"), Radius, 2);
  // The rounding flags and the two text colours go through int temporaries, because the fields are
  // bools and colour objects.
  int32_t rounding[2] = {};
  ReadInts(tree, SJIS("丸め"), rounding, 2);
  ReadInts(tree, SJIS("円弧角度"), ArcAngles, 2);
  int32_t font[3] = {};
  int32_t edge[3] = {};
  ReadInts(tree, SJIS("フォント色"), font, 3);
  ReadInts(tree, SJIS("フォント縁取り色"), edge, 3);

  // Scalar keys fall back to 0 when missing, except LineWidth, whose fallback is 1.
  Command = tree.GetInt(SJIS("コマンド"), 0);
  // Only the low byte is kept: 257 reads as 1, and -1 as 255.
  InterpolationType = static_cast<uint8_t>(tree.GetInt(SJIS("補間タイプ"), 0) & 0xFF);
  CharSpacing = tree.GetInt(SJIS("文字間隔"), 0);
  LineSpacing = tree.GetInt(SJIS("行間隔"), 0);
  TextProperty.fontType = tree.GetInt(SJIS("フォントタイプ"), 0);
  TextProperty.fontSize = tree.GetInt(SJIS("フォントサイズ"), 0);
  Blur = tree.GetInt(SJIS("ブラー"), 0);
  RotationAngle = tree.GetInt(SJIS("回転角度"), 0);
  LineWidth = tree.GetInt(SJIS("線の幅"), 1);
  TextProperty.weight = tree.GetFloat(SJIS("フォント太さ"), 0.0f);
  TextProperty.edgeWidth = tree.GetFloat(SJIS("フォント縁取り"), 0.0f);
  Text = tree.GetString(SJIS("テキスト"), std::string());
  CGName = tree.GetString(SJIS("ＣＧ名"), std::string());
  // Only exactly 1 counts as true, so 2 or -1 read as false, unlike the setters' nonzero rule.
  Whole = tree.GetInt(SJIS("全体"), 0) == 1;
  Rounding[0] = rounding[0] == 1;
  Rounding[1] = rounding[1] == 1;
  // Clamped to 0..255, alpha 255.
  TextProperty.color.SetRGB(font[0], font[1], font[2]);
  TextProperty.edgeColor.SetRGB(edge[0], edge[1], edge[2]);
  // Data older than kLinePixelKindVersion stored kind 18 for what is now kind 30. Version 43 with
  // Command 18 reads as 30, while version 44 keeps 18.
  if (Command == 18 && version < kLinePixelKindVersion)
    Command = 30;

  // Cleared first so the list holds exactly the tree's points and none left in the record.
  Points.clear();
  const common::CEXArrayReader points(tree.GetArray(SJIS("座標一覧")));
  // Elements that GetInt cannot supply become 0, so the point count always equals the array's
  // count.
  const int count = points.GetCount();
  for (int i = 0; i < count; ++i)
    Points.push_back(points.GetInt(i, 0));
}

CConstructionProcess CConstructionProcessList::At(int32_t index) const {
  // An index that is negative, or at Count or beyond, gives a default step whose Command is -1.
  // With 3 steps, At(3) and At(-1) both return it.
  if (index < 0 || index >= Count())
    return CConstructionProcess();
  // Returns a copy, so changes to it never reach the list.
  return m_steps[static_cast<size_t>(index)];
}

}  // namespace partsengine
