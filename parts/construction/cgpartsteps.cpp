/*
 * Implements the CG part steps of a drawing program. FindCGPartStep maps each kind number to a
 * thin wrapper, and the wrapper calls CGPart with a scale flag, a put mode and a failure message.
 * CGPart loads a rectangle of the named CG into a local sprite surface and may stretch it. It then
 * hands the surface to Put, which draws the texture onto the target in the chosen mode. Kind 29
 * instead loads the whole CG and blends it. Nothing is kept between calls, and each step owns its
 * temporary surface.
 */
#include "parts/construction/cgpartsteps.h"

#include <algorithm>
#include <string>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "parts/construction/constructionprocess.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// The four ways Put can draw a loaded part onto the target; each wrapper picks one.
enum class EPut { kBlend, kCopy, kAlphaBlend, kAlphaPaint };

// Draws the whole of part's texture, from its origin and at its own width and height, with its
// top-left corner at (x, y) on target. Returns false when part has no texture or the chosen
// surface call fails.
bool Put(EPut put, CSpriteSurface& target, CSpriteSurface& part, int32_t x, int32_t y) {
  ISurface* source = part.GetTexture().Get();
  if (source == nullptr)
    return false;
  const int32_t w = part.GetWidth();
  const int32_t h = part.GetHeight();
  switch (put) {
    case EPut::kBlend: return target.BlendSurface(x, y, source, 0, 0, w, h);
    case EPut::kAlphaBlend: return target.AlphaBlendSurface(x, y, source, 0, 0, w, h);
    case EPut::kAlphaPaint: return target.CopySurfaceAlpha(x, y, source, 0, 0, w, h);
    case EPut::kCopy:
      // A copy keeps alpha only when the target has an alpha map; otherwise only the colour
      // channels are copied.
      return target.HasAlphaMap() ? target.CopySurface(x, y, source, 0, 0, w, h)
                                  : target.CopySurfaceColor(x, y, source, 0, 0, w, h);
  }
  // Reached only for an EPut value outside the four named ones.
  return false;
}

// Shared body of the CG part kinds. A target without a sprite fails before any load and prints
// nothing; every later failure prints message.
bool CGPart(CSpriteSurface& target, const CConstructionProcess& s, bool scaled, EPut put, const char* message) {
  if (!target.HasSprite())
    return false;
  CSpriteSurface part;
  // Scaled kinds cut the source rectangle as given. Unscaled kinds widen the cut to the
  // destination size when that is larger: a source of 100 by 50 with a destination of 120 by 40
  // cuts 120 by 50.
  const common::CRect cut = scaled ? common::CRect(s.SourceRect[0], s.SourceRect[1], s.SourceRect[2], s.SourceRect[3])
                                   : common::CRect(s.SourceRect[0], s.SourceRect[1],
                                                   std::max(s.SourceRect[2], s.DestRect[4]),
                                                   std::max(s.SourceRect[3], s.DestRect[5]));
  bool done = part.LoadCGPart(s.CGName, cut);
  // Only interpolation 1 and 2 stretch to the destination size. Any other value leaves the part at
  // its cut size, so a scaled kind then puts it unscaled.
  if (done && scaled && s.InterpolationType == 1)
    done = part.Stretch(s.DestRect[4], s.DestRect[5]);
  else if (done && scaled && s.InterpolationType == 2)
    done = part.StretchSmooth(s.DestRect[4], s.DestRect[5]);
  if (done)
    done = Put(put, target, part, s.DestRect[0], s.DestRect[1]);
  // The message shows the record's own source and destination values, not the widened cut, in the
  // order of the eight %d fields.
  if (!done)
    DebugPrint(common::FormatString(common::SJISFromUTF8Literal(message), s.SourceRect[0], s.SourceRect[1],
                                    s.SourceRect[2], s.SourceRect[3], s.DestRect[0], s.DestRect[1], s.DestRect[4],
                                    s.DestRect[5]));
  return done;
}

// Joins a kind's name into one format literal. Its eight fields take source x, y, width and
// height, then destination x, y, width and height.
#define TAZRE_CG_PART_TEXT(what)                                                                                  \
  "【構築手順】" what "に失敗しました。切り取りＸ：%d 切り取りＹ：%d 切り取り幅：%d 切り取り高さ：%d 貼り付けＸ：%d " \
  "貼り付けＹ：%d 貼り付け幅：%d 貼り付け高さ：%d\n"

bool CGPartBlend(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, false, EPut::kBlend, TAZRE_CG_PART_TEXT("ＣＧ部分ブレンド"));
}
bool CGPartCopy(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, false, EPut::kCopy, TAZRE_CG_PART_TEXT("ＣＧ部分コピー"));
}
bool CGPartScaleBlend(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, true, EPut::kBlend, TAZRE_CG_PART_TEXT("ＣＧ部分拡大縮小ブレンド"));
}
bool CGPartScaleCopy(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, true, EPut::kCopy, TAZRE_CG_PART_TEXT("ＣＧ部分拡大縮小コピー"));
}
bool CGPartAlphaBlend(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, false, EPut::kAlphaBlend, TAZRE_CG_PART_TEXT("ＣＧ部分アルファブレンド"));
}
bool CGPartScaleAlphaBlend(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, true, EPut::kAlphaBlend, TAZRE_CG_PART_TEXT("ＣＧ部分拡大縮小アルファブレンド"));
}
bool CGPartAlphaPaint(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, false, EPut::kAlphaPaint, TAZRE_CG_PART_TEXT("ＣＧ部分アルファ塗り"));
}
bool CGPartScaleAlphaPaint(CSpriteSurface& t, const CConstructionProcess& s) {
  return CGPart(t, s, true, EPut::kAlphaPaint, TAZRE_CG_PART_TEXT("ＣＧ部分拡大縮小アルファ塗り"));
}

#undef TAZRE_CG_PART_TEXT

bool CGBlend(CSpriteSurface& t, const CConstructionProcess& s) {
  if (!t.HasSprite())
    return false;
  CSpriteSurface whole;
  // The load is checked first, so Put runs only on a loaded CG; the whole image is blended at its
  // own size.
  bool done = whole.LoadCG(s.CGName, false) && Put(EPut::kBlend, t, whole, s.DestRect[0], s.DestRect[1]);
  if (!done)
    DebugPrint(common::FormatString(SJIS("【構築手順】ＣＧブレンドに失敗しました。貼り付けＸ：%d 貼り付けＹ：%d\n"),
                                    s.DestRect[0], s.DestRect[1]));
  return done;
}

}  // namespace

// Maps a step's Command to its function; any kind not listed gets null.
CGPartStepFunction FindCGPartStep(int kind) {
  switch (kind) {
    case 11: return &CGPartBlend;
    case 12: return &CGPartCopy;
    case 13: return &CGPartScaleBlend;
    case 14: return &CGPartScaleCopy;
    case 19: return &CGPartAlphaBlend;
    case 20: return &CGPartScaleAlphaBlend;
    case 21: return &CGPartAlphaPaint;
    case 22: return &CGPartScaleAlphaPaint;
    case 29: return &CGBlend;
    default: return nullptr;
  }
}

}  // namespace partsengine
