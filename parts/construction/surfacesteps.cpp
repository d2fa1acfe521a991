/*
 * Implements the surface-making, fill, gradient, filter and blur kinds as functions of one
 * signature, each given the target surface and the construction step, and FindSurfaceStep maps a
 * kind number to one of them. Each step except the three makers first checks HasSprite, resolves
 * its rectangle through StepRect, then calls one surface operation (one per row or column for
 * gradients). On failure it reports the values it used through Report. The makers release the
 * target before creating, so a failed make leaves it empty. No state is shared between steps
 * beyond the target passed in.
 */
#include "parts/construction/surfacesteps.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "parts/construction/constructionprocess.h"
#include "parts/surface/geometry.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// The step rectangle as the surface operations take it: position and size, not yet normalised or
// clipped.
struct SRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// With Whole set, the step covers the target from 0,0 at its current size and DestRect is ignored.
// Otherwise x and y come from DestRect[0] and [1] and the size from [4] and [5]; [2] and [3] are
// not read.
SRect StepRect(CSpriteSurface& target, const CConstructionProcess& s) {
  if (s.Whole)
    return SRect{0, 0, target.GetWidth(), target.GetHeight()};
  return SRect{s.DestRect[0], s.DestRect[1], s.DestRect[4], s.DestRect[5]};
}

// from + i x (to - from) / n, truncating toward zero, in 64 bits.
int32_t Ramp(int32_t from, int32_t to, int64_t i, int64_t n) {
  // The difference and product are computed in 64 bits so they cannot overflow. Every caller keeps
  // i below n, so the last row never reaches `to`. Example: from 0 to 255 with n 4 gives 0, 63,
  // 127, 191.
  return SaturateToInt(from + i * (int64_t{to} - from) / n);
}

// Formats with FormatString and prints through DebugPrint; every failure message in this file goes
// through here.
template <class... Args>
void Report(const std::string& format, Args... args) {
  DebugPrint(common::FormatString(format, args...));
}

// ---- kinds 0 to 2: a new picture ------------------------------------------------------------

bool CreateSurfaceStep(CSpriteSurface& t, const CConstructionProcess& s) {
  // Release comes first, so a failed create leaves the target without a surface rather than with
  // its old picture.
  t.Release();
  // The size is DestRect[4] by DestRect[5]; the four trailing values are the starting colour and
  // alpha (black, 255).
  if (t.CreateSurface(s.DestRect[4], s.DestRect[5], 0, 0, 0, 255))
    return true;
  Report(SJIS("【構築手順】サーフェイスの作成に失敗しました。幅：%d 高さ：%d\n"), s.DestRect[4], s.DestRect[5]);
  return false;
}

bool CreatePixelOnlySurfaceStep(CSpriteSurface& t, const CConstructionProcess& s) {
  // Releases before creating, as CreateSurfaceStep does.
  t.Release();
  if (t.CreatePixelOnlySurface(s.DestRect[4], s.DestRect[5]))
    return true;
  Report(SJIS("【構築手順】ピクセルのみサーフェイスの作成に失敗しました。幅：%d 高さ：%d\n"), s.DestRect[4],
         s.DestRect[5]);
  return false;
}

bool CreateCGSurfaceStep(CSpriteSurface& t, const CConstructionProcess& s) {
  t.Release();
  if (t.LoadCG(s.CGName, false))
    return true;
  Report(SJIS("【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：%s\n"), s.CGName.c_str());
  return false;
}

// ---- kinds 3 to 6: fills --------------------------------------------------------------------

bool FillStep(CSpriteSurface& t, const CConstructionProcess& s) {
  // An empty target fails without a message, as in every step below.
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // Color1[3] is not read: this is a plain colour fill.
  if (t.FillRect(r.x, r.y, r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2]))
    return true;
  Report(SJIS("【構築手順】塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"), r.x, r.y,
         r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2]);
  return false;
}

bool BlendFillStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // The rate indexes a table of 256 rows: clamped, so any script value is safe.
  const int32_t rate = std::clamp(s.Color1[3], 0, 255);
  if (t.BlendFillRect(r.x, r.y, r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2], rate))
    return true;
  // The message prints the unclamped Color1[3], not the rate actually used.
  Report(SJIS("【構築手順】ブレンド塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"),
         r.x, r.y, r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2], s.Color1[3]);
  return false;
}

bool AlphaOnlyFillStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // Without an alpha map the step is skipped with a message but counts as a success, so the
  // program goes on.
  if (!t.HasAlphaMap()) {
    Report(SJIS("【構築手順】サーフェイスにアルファマップが含まれていません。\n手順をスキップします。Ｘ：%d Ｙ：%d 幅：%d "
                "高さ：%d Ａ：%d\n"),
           r.x, r.y, r.width, r.height, s.Color1[3]);
    return true;
  }
  if (t.FillAlpha(r.x, r.y, r.width, r.height, s.Color1[3]))
    return true;
  Report(SJIS("【構築手順】アルファのみ塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ａ：%d\n"), r.x, r.y,
         r.width, r.height, s.Color1[3]);
  return false;
}

bool FillWithAlphaStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  const int32_t* c = s.Color1;
  bool filled;
  // With an alpha map all four components are written. Without one, the message is printed, only
  // the colours are filled, and that fill's result decides success.
  if (t.HasAlphaMap()) {
    filled = t.FillRectWithAlpha(r.x, r.y, r.width, r.height, c[0], c[1], c[2], c[3]);
  } else {
    Report(SJIS("【構築手順】サーフェイスにアルファマップが含まれていません。\nＡ要素を無視してアルファ込み塗りつぶしを実"
                "行します。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"),
           r.x, r.y, r.width, r.height, c[0], c[1], c[2], c[3]);
    filled = t.FillRect(r.x, r.y, r.width, r.height, c[0], c[1], c[2]);
  }
  if (filled)
    return true;
  Report(SJIS("【構築手順】アルファ込み塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n"),
         r.x, r.y, r.width, r.height, c[0], c[1], c[2], c[3]);
  return false;
}

// ---- kind 9 and kinds 25, 26: gradients -------------------------------------------------

bool GradientStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // Runs one FillRect per row, each row with its own interpolated colour. The first failing row
  // stops the step, and rows already filled stay drawn. A height of 0 or less runs no row and
  // succeeds.
  for (int64_t i = 0; i < r.height; ++i) {
    const int32_t red = Ramp(s.Color1[0], s.Color2[0], i, r.height);
    const int32_t green = Ramp(s.Color1[1], s.Color2[1], i, r.height);
    const int32_t blue = Ramp(s.Color1[2], s.Color2[2], i, r.height);
    // The row's y is summed in 64 bits and passed through SaturateToInt before use.
    if (!t.FillRect(r.x, SaturateToInt(r.y + i), r.width, 1, red, green, blue)) {
      Report(SJIS("【構築手順】グラデーションの書き込みに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n"), r.x, r.y,
             r.width, r.height);
      return false;
    }
  }
  return true;
}

// Shared by kinds 25 and 26: vertical walks the rectangle's rows, horizontal its columns. Each
// strip's alpha is multiplied by a factor ramped from Color1[3] to Color2[3].
bool AlphaGradient(CSpriteSurface& t, const CConstructionProcess& s, bool vertical) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  const int64_t n = vertical ? r.height : r.width;
  for (int64_t i = 0; i < n; ++i) {
    // Example: Color1[3] 255 and Color2[3] 0 over 4 strips give factors 255, 192, 128, 64, since
    // each step truncates toward zero.
    const int32_t factor = Ramp(s.Color1[3], s.Color2[3], i, n);
    const bool done = vertical ? t.MultiplyAlpha(r.x, SaturateToInt(r.y + i), r.width, 1, factor)
                               : t.MultiplyAlpha(SaturateToInt(r.x + i), r.y, 1, r.height, factor);
    if (!done) {
      Report(SJIS("【構築手順】アルファマップグラデーションの書き込みに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n"),
             r.x, r.y, r.width, r.height);
      return false;
    }
  }
  return true;
}

bool AlphaMapGradientVerticalStep(CSpriteSurface& t, const CConstructionProcess& s) { return AlphaGradient(t, s, true); }
bool AlphaMapGradientHorizontalStep(CSpriteSurface& t, const CConstructionProcess& s) {
  return AlphaGradient(t, s, false);
}

// ---- kinds 15 to 17: filters --------------------------------------------------------------

bool GrayscaleFilterStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // Only the rectangle is passed; no colour fields are read.
  if (t.Grayscale(r.x, r.y, r.width, r.height))
    return true;
  Report(SJIS("【構築手順】グレイスケールフィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n"), r.x, r.y, r.width,
         r.height);
  return false;
}

bool AddFilterStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  if (t.AddColor(r.x, r.y, r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2]))
    return true;
  Report(SJIS("【構築手順】加算フィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"), r.x, r.y,
         r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2]);
  return false;
}

bool MultiplyFilterStep(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // As in AddFilterStep, only R, G and B of Color1 are passed; the alpha component is not read.
  if (t.MultiplyColor(r.x, r.y, r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2]))
    return true;
  Report(SJIS("【構築手順】乗算フィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d\n"), r.x, r.y,
         r.width, r.height, s.Color1[0], s.Color1[1], s.Color1[2]);
  return false;
}

// ---- kinds 27, 28: box blurs ------------------------------------------------------------------

// The blur radius is bounded by half the run: r below 1 counts as 1 (even
// over a run of 2 or 3 pixels), r of at least run / 2 counts as run / 2 - 1.
// A run too short for the bounded radius to reach 1 keeps its pixels.
bool Blur(CSpriteSurface& t, const CConstructionProcess& s, bool vertical) {
  if (!t.HasSprite())
    return false;
  const SRect r = StepRect(t, s);
  // The clipped copy only decides whether the blur runs; the blur calls themselves get the
  // unclipped rectangle.
  int32_t cx = r.x, cy = r.y, cw = r.width, ch = r.height;
  t.ClipRect(cx, cy, cw, ch);
  const int32_t run = vertical ? ch : cw;
  const bool inside = !t.IsRectEmpty(cx, cy, cw, ch);
  bool done;
  // Example: a clipped run of 3 with Blur 2 gives run / 2 - 1 = 0, so the pixels are kept and the
  // step succeeds; with Blur 0 the same run still reaches the blur call. A rectangle clipped to
  // nothing skips this test, so the blur call's result decides.
  if (inside && (run < 2 || (s.Blur >= 1 && run / 2 - 1 < 1)))
    done = true;
  else
    done = vertical ? t.BlurVertical(r.x, r.y, r.width, r.height, s.Blur)
                    : t.BlurHorizontal(r.x, r.y, r.width, r.height, s.Blur);
  if (done)
    return true;
  // The message names the direction from the vertical flag.
  if (vertical)
    Report(SJIS("【構築手順】縦ブラーに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d ブラー値：%d\n"), r.x, r.y, r.width,
           r.height, s.Blur);
  else
    Report(SJIS("【構築手順】横ブラーに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d ブラー値：%d\n"), r.x, r.y, r.width,
           r.height, s.Blur);
  return false;
}

bool HorizontalBlurStep(CSpriteSurface& t, const CConstructionProcess& s) { return Blur(t, s, false); }
bool VerticalBlurStep(CSpriteSurface& t, const CConstructionProcess& s) { return Blur(t, s, true); }

}  // namespace

// Any kind not listed, 7 and 8 among them, yields null.
ConstructionStepFunction FindSurfaceStep(int kind) {
  switch (kind) {
    case 0: return &CreateSurfaceStep;
    case 1: return &CreatePixelOnlySurfaceStep;
    case 2: return &CreateCGSurfaceStep;
    case 3: return &FillStep;
    case 4: return &BlendFillStep;
    case 5: return &AlphaOnlyFillStep;
    case 6: return &FillWithAlphaStep;
    case 9: return &GradientStep;
    case 15: return &GrayscaleFilterStep;
    case 16: return &AddFilterStep;
    case 17: return &MultiplyFilterStep;
    case 25: return &AlphaMapGradientVerticalStep;
    case 26: return &AlphaMapGradientHorizontalStep;
    case 27: return &HorizontalBlurStep;
    case 28: return &VerticalBlurStep;
    default: return nullptr;
  }
}

}  // namespace partsengine
