/*
 * Runs shape-drawing construction steps from a table in which each supported command number has
 * one row giving its name, shape family, draw mode, early size test and failure message.
 * FindShapeStep turns a command number into a step function taken from a 128-slot table that is
 * built on first use, and RunShapeStep calls it for step.Command. Each step function first checks
 * that the target has the surface its mode needs, then applies the size test, then draws. Pixel,
 * PixelAlpha and AlphaOnly draw straight on the target, while Blend and AlphaBlend draw in
 * PixelAlpha on a temporary target handed to DrawBlended. When a draw fails, the row's message is
 * filled from MessageArguments and printed to debug output.
 */
#include "parts/construction/shapesteps.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "parts/construction/drawmode.h"
#include "parts/construction/shapestepfamilies.h"
#include "parts/surface/shapetarget.h"

namespace partsengine {

namespace {

using Mode = ConstructionDrawMode;

// ---- the kinds --------------------------------------------------------------------------------

// What ends a step before it draws.
enum class ESize {
  // No early end: only the line rows use it, and they go on to draw whatever their end points are.
  kNone,
  kPoints,      // fewer than 2 points: false, no message
  kEitherSide,  // width or height 0 or less: true, nothing drawn
  kBothSides,   // width and height both 0 or less: true
  kRadius,      // Radius[0] 0 or less: true
  kRadii,       // either radius 0 or less: true
};

// One supported step command: a row ties a command number to its name, to how the step is drawn
// and to how its failure is reported.
struct SKind {
  // The step command number. KindRow returns the first row with it, and only values 0 to 127 can
  // be reached through FindShapeStep.
  int kind;
  // Returned by ShapeStepName.
  const char* name;
  // Passed to DrawShapeFamily and MessageArguments, where it picks the geometry and the message
  // values.
  EShapeFamily family;
  // Pixel, PixelAlpha and AlphaOnly draw straight on the target; Blend and AlphaBlend go through
  // DrawBlended.
  Mode mode;
  // The early test that SizeTest applies before any drawing.
  ESize size;
  const char* message;  // UTF-8 source text, printed in Shift-JIS
};

// Short names keep each table row on two lines.
constexpr Mode kPx = Mode::kPixel;
constexpr Mode kPa = Mode::kPixelAlpha;
constexpr Mode kAo = Mode::kAlphaOnly;
constexpr Mode kBl = Mode::kBlend;
constexpr Mode kAb = Mode::kAlphaBlend;

using F = EShapeFamily;
using S = ESize;

// Each row's message must hold as many %d placeholders as MessageArguments returns for its family
// and mode, because Format passes exactly that many values. The in-rectangle families use
// kBothSides in their Pixel rows and kEitherSide in their other modes. So a Pixel step with width
// 10 and height 0 still draws, while the same step in PixelAlpha returns true with nothing drawn.
constexpr SKind kKinds[] = {
    // Lines: DestRect[0..3] the end points, LineWidth, Rounding[0] round ends.
    {18, "LinePixel", F::kLine, kPx, S::kNone,
     "【構築手順】線描画（ピクセル）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {30, "LinePixelAlpha", F::kLine, kPa, S::kNone,
     "【構築手順】線描画（ピクセル＆アルファ）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {31, "LineAlphaOnly", F::kLine, kAo, S::kNone,
     "【構築手順】線描画（アルファ）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {32, "LineBlend", F::kLine, kBl, S::kNone,
     "【構築手順】線の描画（ブレンド）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {33, "LineAlphaBlend", F::kLine, kAb, S::kNone,
     "【構築手順】線の描画（アルファブレンド）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    // Connected lines: Points, Rounding[0] round ends, Rounding[1] corners.
    {34, "PolylinePixel", F::kPolyline, kPx, S::kPoints,
     "【構築手順】連続線描画（ピクセル）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 端丸め：%d 角丸め：%d 角度：%d\n"},
    {35, "PolylinePixelAlpha", F::kPolyline, kPa, S::kPoints,
     "【構築手順】連続線描画（ピクセル＆アルファ）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 端丸め：%d 角丸め：%d 角度：%d\n"},
    {36, "PolylineAlphaOnly", F::kPolyline, kAo, S::kPoints,
     "【構築手順】連続線描画（アルファ）に失敗しました。頂点数：%d Ａ：%d 線幅：%d 端丸め：%d 角丸め：%d 角度：%d\n"},
    {37, "PolylineBlend", F::kPolyline, kBl, S::kPoints,
     "【構築手順】連続線描画（ブレンド）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 端丸め：%d 角丸め：%d 角度：%d\n"},
    {38, "PolylineAlphaBlend", F::kPolyline, kAb, S::kPoints,
     "【構築手順】連続線描画（アルファブレンド）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 端丸め：%d 角丸め：%d 角度：%d\n"},
    // Rectangle outlines: DestRect x, y, [4] width, [5] height; Rounding[1].
    {10, "RectanglePixel", F::kRectangle, kPx, S::kEitherSide,
     "【構築手順】矩形描画（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {39, "RectanglePixelAlpha", F::kRectangle, kPa, S::kEitherSide,
     "【構築手順】矩形描画（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {40, "RectangleAlphaOnly", F::kRectangle, kAo, S::kEitherSide,
     "【構築手順】矩形描画（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {41, "RectangleBlend", F::kRectangle, kBl, S::kEitherSide,
     "【構築手順】矩形描画（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {42, "RectangleAlphaBlend", F::kRectangle, kAb, S::kEitherSide,
     "【構築手順】矩形描画（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    // Polygon outlines: Points, Rounding[1].
    {43, "PolygonPixel", F::kPolygon, kPx, S::kPoints,
     "【構築手順】多角形描画（ピクセル）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {44, "PolygonPixelAlpha", F::kPolygon, kPa, S::kPoints,
     "【構築手順】多角形描画（ピクセル＆アルファ）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {45, "PolygonAlphaOnly", F::kPolygon, kAo, S::kPoints,
     "【構築手順】多角形描画（アルファのみ）に失敗しました。頂点数：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {46, "PolygonBlend", F::kPolygon, kBl, S::kPoints,
     "【構築手順】多角形描画（ブレンド）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    {47, "PolygonAlphaBlend", F::kPolygon, kAb, S::kPoints,
     "【構築手順】多角形描画（アルファブレンド）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角丸め：%d 角度：%d\n"},
    // Circles, ellipses, arcs and sectors: even kinds by centre (DestRect x,
    // y) and Radius, odd kinds by rectangle (DestRect x, y, [4], [5]).
    {48, "CirclePixel", F::kCircle, kPx, S::kRadius,
     "【構築手順】円描画（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d\n"},
    {49, "CircleInRectPixel", F::kCircleInRect, kPx, S::kBothSides,
     "【構築手順】円描画：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d\n"},
    {50, "CirclePixelAlpha", F::kCircle, kPa, S::kRadius,
     "【構築手順】円描画（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d\n"},
    {51, "CircleInRectPixelAlpha", F::kCircleInRect, kPa, S::kEitherSide,
     "【構築手順】円描画：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d\n"},
    {52, "CircleAlphaOnly", F::kCircle, kAo, S::kRadius,
     "【構築手順】円描画（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ａ：%d 線幅：%d\n"},
    {53, "CircleInRectAlphaOnly", F::kCircleInRect, kAo, S::kEitherSide,
     "【構築手順】円描画：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d 線幅：%d\n"},
    {54, "CircleBlend", F::kCircle, kBl, S::kRadius,
     "【構築手順】円描画（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d\n"},
    {55, "CircleInRectBlend", F::kCircleInRect, kBl, S::kEitherSide,
     "【構築手順】円描画：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d\n"},
    {56, "CircleAlphaBlend", F::kCircle, kAb, S::kRadius,
     "【構築手順】円描画（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d\n"},
    {57, "CircleInRectAlphaBlend", F::kCircleInRect, kAb, S::kEitherSide,
     "【構築手順】円描画：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d\n"},
    {58, "EllipsePixel", F::kEllipse, kPx, S::kRadii,
     "【構築手順】楕円描画（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 角度：%d\n"},
    {59, "EllipseInRectPixel", F::kEllipseInRect, kPx, S::kBothSides,
     "【構築手順】楕円描画：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 角度：%d\n"},
    {60, "EllipsePixelAlpha", F::kEllipse, kPa, S::kRadii,
     "【構築手順】楕円描画（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {61, "EllipseInRectPixelAlpha", F::kEllipseInRect, kPa, S::kEitherSide,
     "【構築手順】楕円描画：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {62, "EllipseAlphaOnly", F::kEllipse, kAo, S::kRadii,
     "【構築手順】楕円描画（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {63, "EllipseInRectAlphaOnly", F::kEllipseInRect, kAo, S::kEitherSide,
     "【構築手順】楕円描画：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {64, "EllipseBlend", F::kEllipse, kBl, S::kRadii,
     "【構築手順】楕円描画（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {65, "EllipseInRectBlend", F::kEllipseInRect, kBl, S::kEitherSide,
     "【構築手順】楕円描画：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {66, "EllipseAlphaBlend", F::kEllipse, kAb, S::kRadii,
     "【構築手順】楕円描画（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {67, "EllipseInRectAlphaBlend", F::kEllipseInRect, kAb, S::kEitherSide,
     "【構築手順】楕円描画：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {68, "ArcPixel", F::kArc, kPx, S::kRadii,
     "【構築手順】円弧描画（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {69, "ArcInRectPixel", F::kArcInRect, kPx, S::kBothSides,
     "【構築手順】円弧描画：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {70, "ArcPixelAlpha", F::kArc, kPa, S::kRadii,
     "【構築手順】円弧描画（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {71, "ArcInRectPixelAlpha", F::kArcInRect, kPa, S::kEitherSide,
     "【構築手順】円弧描画：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {72, "ArcAlphaOnly", F::kArc, kAo, S::kRadii,
     "【構築手順】円弧描画（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {73, "ArcInRectAlphaOnly", F::kArcInRect, kAo, S::kEitherSide,
     "【構築手順】円弧描画：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {74, "ArcBlend", F::kArc, kBl, S::kRadii,
     "【構築手順】円弧描画（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {75, "ArcInRectBlend", F::kArcInRect, kBl, S::kEitherSide,
     "【構築手順】円弧描画：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {76, "ArcAlphaBlend", F::kArc, kAb, S::kRadii,
     "【構築手順】円弧描画（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {77, "ArcInRectAlphaBlend", F::kArcInRect, kAb, S::kEitherSide,
     "【構築手順】円弧描画：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 丸め：%d 角度：%d\n"},
    {78, "SectorPixel", F::kSector, kPx, S::kRadii,
     "【構築手順】扇形描画（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 角度：%d\n"},
    {79, "SectorInRectPixel", F::kSectorInRect, kPx, S::kBothSides,
     "【構築手順】扇形描画：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d 線幅：%d 角度：%d\n"},
    {80, "SectorPixelAlpha", F::kSector, kPa, S::kRadii,
     "【構築手順】扇形描画（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {81, "SectorInRectPixelAlpha", F::kSectorInRect, kPa, S::kEitherSide,
     "【構築手順】扇形描画：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {82, "SectorAlphaOnly", F::kSector, kAo, S::kRadii,
     "【構築手順】扇形描画（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {83, "SectorInRectAlphaOnly", F::kSectorInRect, kAo, S::kEitherSide,
     "【構築手順】扇形描画：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {84, "SectorBlend", F::kSector, kBl, S::kRadii,
     "【構築手順】扇形描画（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {85, "SectorInRectBlend", F::kSectorInRect, kBl, S::kEitherSide,
     "【構築手順】扇形描画：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {86, "SectorAlphaBlend", F::kSector, kAb, S::kRadii,
     "【構築手順】扇形描画（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {87, "SectorInRectAlphaBlend", F::kSectorInRect, kAb, S::kEitherSide,
     "【構築手順】扇形描画：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 線幅：%d 角度：%d\n"},
    {88, "FillRectanglePixel", F::kFillRectangle, kPx, S::kEitherSide,
     "【構築手順】矩形塗りつぶし（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d 角丸め：%d 角度：%d\n"},
    {89, "FillRectanglePixelAlpha", F::kFillRectangle, kPa, S::kEitherSide,
     "【構築手順】矩形塗りつぶし（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角丸め：%d 角度：%d\n"},
    {90, "FillRectangleAlphaOnly", F::kFillRectangle, kAo, S::kEitherSide,
     "【構築手順】矩形塗りつぶし（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d 角丸め：%d 角度：%d\n"},
    {91, "FillRectangleBlend", F::kFillRectangle, kBl, S::kEitherSide,
     "【構築手順】矩形塗りつぶし（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角丸め：%d 角度：%d\n"},
    {92, "FillRectangleAlphaBlend", F::kFillRectangle, kAb, S::kEitherSide,
     "【構築手順】矩形塗りつぶし（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角丸め：%d 角度：%d\n"},
    {93, "FillPolygonPixel", F::kFillPolygon, kPx, S::kPoints,
     "【構築手順】多角形塗りつぶし（ピクセル）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d 丸め：%d 角度：%d\n"},
    {94, "FillPolygonPixelAlpha", F::kFillPolygon, kPa, S::kPoints,
     "【構築手順】多角形塗りつぶし（ピクセル＆アルファ）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 丸め：%d 角度：%d\n"},
    {95, "FillPolygonAlphaOnly", F::kFillPolygon, kAo, S::kPoints,
     "【構築手順】多角形塗りつぶし（アルファのみ）に失敗しました。頂点数：%d Ａ：%d 丸め：%d 角度：%d\n"},
    {96, "FillPolygonBlend", F::kFillPolygon, kBl, S::kPoints,
     "【構築手順】多角形塗りつぶし（ブレンド）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 丸め：%d 角度：%d\n"},
    {97, "FillPolygonAlphaBlend", F::kFillPolygon, kAb, S::kPoints,
     "【構築手順】多角形塗りつぶし（アルファブレンド）に失敗しました。頂点数：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 丸め：%d 角度：%d\n"},
    {98, "FillCirclePixel", F::kFillCircle, kPx, S::kRadius,
     "【構築手順】円塗りつぶし（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"},
    {99, "FillCircleInRectPixel", F::kFillCircleInRect, kPx, S::kBothSides,
     "【構築手順】円塗りつぶし：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"},
    {100, "FillCirclePixelAlpha", F::kFillCircle, kPa, S::kRadius,
     "【構築手順】円塗りつぶし（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"},
    {101, "FillCircleInRectPixelAlpha", F::kFillCircleInRect, kPa, S::kEitherSide,
     "【構築手順】円塗りつぶし：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"},
    {102, "FillCircleAlphaOnly", F::kFillCircle, kAo, S::kRadius,
     "【構築手順】円塗りつぶし（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ａ：%d\n"},
    {103, "FillCircleInRectAlphaOnly", F::kFillCircleInRect, kAo, S::kEitherSide,
     "【構築手順】円塗りつぶし：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d\n"},
    {104, "FillCircleBlend", F::kFillCircle, kBl, S::kRadius,
     "【構築手順】円塗りつぶし（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"},
    {105, "FillCircleInRectBlend", F::kFillCircleInRect, kBl, S::kEitherSide,
     "【構築手順】円塗りつぶし：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"},
    {106, "FillCircleAlphaBlend", F::kFillCircle, kAb, S::kRadius,
     "【構築手順】円塗りつぶし（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 半径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"},
    {107, "FillCircleInRectAlphaBlend", F::kFillCircleInRect, kAb, S::kEitherSide,
     "【構築手順】円塗りつぶし：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"},
    {108, "FillEllipsePixel", F::kFillEllipse, kPx, S::kRadii,
     "【構築手順】楕円塗りつぶし（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d 角度：%d\n"},
    {109, "FillEllipseInRectPixel", F::kFillEllipseInRect, kPx, S::kBothSides,
     "【構築手順】楕円塗りつぶし：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d 角度：%d\n"},
    {110, "FillEllipsePixelAlpha", F::kFillEllipse, kPa, S::kRadii,
     "【構築手順】楕円塗りつぶし（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {111, "FillEllipseInRectPixelAlpha", F::kFillEllipseInRect, kPa, S::kEitherSide,
     "【構築手順】楕円塗りつぶし：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {112, "FillEllipseAlphaOnly", F::kFillEllipse, kAo, S::kRadii,
     "【構築手順】楕円塗りつぶし（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ａ：%d 角度：%d\n"},
    {113, "FillEllipseInRectAlphaOnly", F::kFillEllipseInRect, kAo, S::kEitherSide,
     "【構築手順】楕円塗りつぶし：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d 角度：%d\n"},
    {114, "FillEllipseBlend", F::kFillEllipse, kBl, S::kRadii,
     "【構築手順】楕円塗りつぶし（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {115, "FillEllipseInRectBlend", F::kFillEllipseInRect, kBl, S::kEitherSide,
     "【構築手順】楕円塗りつぶし：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {116, "FillEllipseAlphaBlend", F::kFillEllipse, kAb, S::kRadii,
     "【構築手順】楕円塗りつぶし（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {117, "FillEllipseInRectAlphaBlend", F::kFillEllipseInRect, kAb, S::kEitherSide,
     "【構築手順】楕円塗りつぶし：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {118, "FillSectorPixel", F::kFillSector, kPx, S::kRadii,
     "【構築手順】扇形塗りつぶし（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d 角度：%d\n"},
    {119, "FillSectorInRectPixel", F::kFillSectorInRect, kPx, S::kBothSides,
     "【構築手順】扇形塗りつぶし：矩形指定（ピクセル）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d 角度：%d\n"},
    {120, "FillSectorPixelAlpha", F::kFillSector, kPa, S::kRadii,
     "【構築手順】扇形塗りつぶし（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {121, "FillSectorInRectPixelAlpha", F::kFillSectorInRect, kPa, S::kEitherSide,
     "【構築手順】扇形塗りつぶし：矩形指定（ピクセル＆アルファ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {122, "FillSectorAlphaOnly", F::kFillSector, kAo, S::kRadii,
     "【構築手順】扇形塗りつぶし（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ａ：%d 角度：%d\n"},
    {123, "FillSectorInRectAlphaOnly", F::kFillSectorInRect, kAo, S::kEitherSide,
     "【構築手順】扇形塗りつぶし：矩形指定（アルファのみ）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ａ：%d 角度：%d\n"},
    {124, "FillSectorBlend", F::kFillSector, kBl, S::kRadii,
     "【構築手順】扇形塗りつぶし（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {125, "FillSectorInRectBlend", F::kFillSectorInRect, kBl, S::kEitherSide,
     "【構築手順】扇形塗りつぶし：矩形指定（ブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {126, "FillSectorAlphaBlend", F::kFillSector, kAb, S::kRadii,
     "【構築手順】扇形塗りつぶし（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 長径：%d 短径：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
    {127, "FillSectorInRectAlphaBlend", F::kFillSectorInRect, kAb, S::kEitherSide,
     "【構築手順】扇形塗りつぶし：矩形指定（アルファブレンド）に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d 開始角度：%d 移動角度：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d 角度：%d\n"},
};

// Linear search over the table that returns nullptr for a number with no row, which is how
// MakeTable leaves a slot empty. For example, 10 finds RectanglePixel and 11 finds nothing.
const SKind* KindRow(int kind) {
  for (const SKind& k : kKinds) {
    if (k.kind == kind)
      return &k;
  }
  return nullptr;
}

// ---- messages ---------------------------------------------------------------------------------

std::string Format(const std::string& f, const std::vector<int32_t>& v) {
  // FormatString takes its values as separate arguments, so the vector's length picks a call with
  // that many. For example, a Pixel line yields ten values (two end points, R, G, B, line width,
  // rounding and angle) and takes case 10.
  switch (v.size()) {
    case 4:
      return common::FormatString(f, v[0], v[1], v[2], v[3]);
    case 5:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4]);
    case 6:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5]);
    case 7:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    case 8:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    case 9:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    case 10:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    case 11:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
    case 12:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
    case 13:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                  v[12]);
    // A length of 14 passes every value, and any longer vector passes only its first 14.
    default:
      return common::FormatString(f, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
                                  v[12], v[13]);
  }
}

// The row's UTF-8 text is converted to Shift-JIS before it is filled, so the formatted message
// comes out in the encoding the table's comment says is printed.
std::string Message(const SKind& k, const SShapeStep& step) {
  return Format(common::SJISFromUTF8Literal(k.message), MessageArguments(k.family, k.mode, step));
}

// ---- the course of a step ---------------------------------------------------------------------

int PointCount(const SShapeStep& step) { return static_cast<int>(step.Points.size() / 2); }

// 1: succeed without drawing; -1: fail without a message; 0: draw.
int SizeTest(ESize size, const SShapeStep& step) {
  // Width and height sit at DestRect[4] and [5]. They are read for every test, but only the two
  // side tests use them.
  const int32_t w = step.DestRect[4];
  const int32_t h = step.DestRect[5];
  switch (size) {
    case ESize::kNone:
      return 0;
    case ESize::kPoints:
      // Points holds x and y in turn, so five values make two points and go on to draw, while
      // three values make one point and fail with no message.
      return PointCount(step) < 2 ? -1 : 0;
    case ESize::kEitherSide:
      // For example, width 10 and height 0 give 1, so the step counts as done with nothing drawn.
      return (w <= 0 || h <= 0) ? 1 : 0;
    case ESize::kBothSides:
      // Only both sides at 0 or less end the step, so width 10 with height 0 gives 0 and the step
      // draws.
      return (w <= 0 && h <= 0) ? 1 : 0;
    case ESize::kRadius:
      // For example, a circle of radius 0 returns 1 without touching the target.
      return step.Radius[0] <= 0 ? 1 : 0;
    case ESize::kRadii:
      // For example, an ellipse with radii 20 and 0 returns 1 before anything is drawn.
      return (step.Radius[0] <= 0 || step.Radius[1] <= 0) ? 1 : 0;
  }
  // Reached only for a value outside the enum, and it lets the step draw.
  return 0;
}

// Runs one row's step in order: the surface check, then the size test, then the draw in the row's
// mode, with a debug message when the draw fails.
bool RunKind(const SKind& k, IShapeTarget& target, const SShapeStep& step) {
  // AlphaOnly needs the alpha map, and every other mode, the blends included, needs the texture. A
  // missing surface fails the step before the size test is run, and no message is printed.
  const bool guard = k.mode == Mode::kAlphaOnly ? target.HasAlphaMap() : target.HasTexture();
  if (!guard)
    return false;
  const int size = SizeTest(k.size, step);
  // A result of 1 becomes true and -1 becomes false; neither one prints the message.
  if (size != 0)
    return size > 0;
  // The blend modes draw the shape in PixelAlpha on the temporary target that DrawBlended
  // supplies. The boolean tells DrawBlended whether this step is AlphaBlend.
  if (k.mode == Mode::kBlend || k.mode == Mode::kAlphaBlend) {
    // The message is built from the step before drawing and is printed only if the blended draw
    // fails.
    const std::string message = Message(k, step);
    const bool drawn = DrawBlended(target, k.mode == Mode::kAlphaBlend, [&](IShapeTarget& temporary) {
      return DrawShapeFamily(k.family, temporary, step, Mode::kPixelAlpha);
    });
    // A false result from DrawBlended prints the message built above and then returns false.
    if (!drawn)
      DebugPrint(message);
    return drawn;
  }
  // The direct modes draw on the target itself in the row's own mode.
  if (DrawShapeFamily(k.family, target, step, k.mode))
    return true;
  // The message carries the step's values as MessageArguments reads them for the row's family and
  // mode.
  DebugPrint(Message(k, step));
  return false;
}

template <int Kind>
bool StepOfKind(IShapeTarget& target, const SShapeStep& step) {
  // Looked up once per command number, on the first call. MakeTable stores this function only for
  // numbers KindRow finds, so the row is never null when the function is reached through the
  // table.
  static const SKind* row = KindRow(Kind);
  return RunKind(*row, target, step);
}

// Expands the number sequence into one array element per number, in order, so element n holds
// StepOfKind<n> when KindRow finds n and nullptr otherwise. KindRow runs once for each number
// while the array is built.
template <int... Kinds>
std::array<ShapeStepFunction, sizeof...(Kinds)> MakeTable(std::integer_sequence<int, Kinds...>) {
  return {{(KindRow(Kinds) ? &StepOfKind<Kinds> : nullptr)...}};
}

}  // namespace

// Maps a command number to its step function. For example, 48 gives the CirclePixel step and 11
// gives nullptr.
ShapeStepFunction FindShapeStep(int kind) {
  // Built on the first call from 0 to 127, and slots for numbers without a row stay nullptr.
  static const std::array<ShapeStepFunction, 128> table = MakeTable(std::make_integer_sequence<int, 128>());
  // Numbers below 0 or from 128 up return nullptr instead of indexing past the table.
  if (kind < 0 || kind >= 128)
    return nullptr;
  return table[static_cast<size_t>(kind)];
}

bool RunShapeStep(IShapeTarget& target, const SShapeStep& step) {
  // An unsupported or out-of-range Command returns false without drawing and without printing.
  const ShapeStepFunction f = FindShapeStep(step.Command);
  return f != nullptr && f(target, step);
}

// Gives the row's name, or nullptr for a command number with no row.
const char* ShapeStepName(int kind) {
  const SKind* k = KindRow(kind);
  return k ? k->name : nullptr;
}

}  // namespace partsengine
