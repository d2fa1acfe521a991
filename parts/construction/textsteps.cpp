/*
 * Draws the text kinds. WriteText splits the step's text into characters, walks them with a 64-bit
 * pen and renders each glyph or dash run onto one scratch surface. PutGlyph then places that
 * surface with the operation chosen by the kind. SplitStepCharacters and MeasureDashRun are the
 * pure helpers WriteText relies on, and FindTextStep maps the four kinds to the four thin
 * wrappers. The scratch surface carries the step's text property for the whole walk and is
 * released before returning.
 */
#include "parts/construction/textsteps.h"

#include <algorithm>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "interfaces/textsurface.h"
#include "parts/construction/constructionprocess.h"
#include "parts/surface/geometry.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// The four ways a rendered glyph is put on the target, one per kind.
enum class ETextPut { kBlend, kCopy, kAlphaBlend, kAlphaCopy };

const std::string kLineBreak = "\n";
const std::string kDash = "\x81\x5C";

void PutGlyph(ETextPut put, CSpriteSurface& target, CSpriteSurface& glyph, int64_t x, int64_t y, int64_t w, int64_t h) {
  ISurface* source = glyph.GetTexture().Get();
  // A glyph clipped to nothing, because the pen is at or beyond the right or bottom edge, is
  // skipped rather than failed.
  if (source == nullptr || w < 1 || h < 1)
    return;
  const int32_t px = SaturateToInt(x), py = SaturateToInt(y), pw = SaturateToInt(w), ph = SaturateToInt(h);
  switch (put) {
    case ETextPut::kBlend: target.BlendSurface(px, py, source, 0, 0, pw, ph); break;
    case ETextPut::kAlphaBlend: target.AlphaBlendSurface(px, py, source, 0, 0, pw, ph); break;
    case ETextPut::kAlphaCopy: target.CopySurfaceAlpha(px, py, source, 0, 0, pw, ph); break;
    // Copy writes alpha only when the target has an alpha map; otherwise it writes colour alone.
    case ETextPut::kCopy:
      if (target.HasAlphaMap())
        target.CopySurface(px, py, source, 0, 0, pw, ph);
      else
        target.CopySurfaceColor(px, py, source, 0, 0, pw, ph);
      break;
  }
}

bool WriteText(CSpriteSurface& target, const CConstructionProcess& s, ETextPut put) {
  if (!target.HasSprite())
    return false;
  const int64_t width = target.GetWidth();
  const int64_t height = target.GetHeight();
  const std::vector<std::string> characters = SplitStepCharacters(s.Text);
  const textsurface::CTextSurfaceProperty& property = s.TextProperty;
  const int64_t cell = property.GetCellSize();
  int64_t x = s.DestRect[0];
  int64_t y = s.DestRect[1];
  bool failed = false;
  CSpriteSurface glyph;
  glyph.SetTextProperty(property);
  // The walk ends at the first glyph or canvas that cannot be made; glyphs already put stay on the
  // target.
  for (size_t i = 0; i < characters.size() && !failed;) {
    if (characters[i] == kLineBreak) {
      y += cell + s.LineSpacing;
      x = s.DestRect[0];
      ++i;
    } else if (characters[i] == kDash) {
      // Consecutive dashes are counted so the whole run is drawn on one canvas.
      size_t n = 1;
      while (i + n < characters.size() && characters[i + n] == kDash)
        ++n;
      int64_t runWidth = 0;
      int32_t runHeight = 0;
      MeasureDashRun(static_cast<int64_t>(n), property, s.CharSpacing, runWidth, runHeight);
      if (runWidth > INT32_MAX || !glyph.CreateDashSurface(static_cast<int32_t>(runWidth), runHeight)) {
        failed = true;
        break;
      }
      // The pen moves by the clipped width: a run 30 wide with 20 pixels left before the edge
      // advances the pen by 20 plus CharSpacing.
      const int64_t shown = std::min(runWidth, width - x);
      PutGlyph(put, target, glyph, x, y, shown, std::min<int64_t>(runHeight, height - y));
      x += shown + s.CharSpacing;
      i += n;
    } else {
      if (!glyph.CreateTextSurface(characters[i])) {
        failed = true;
        break;
      }
      const int64_t gw = glyph.GetWidth();
      const int64_t gh = glyph.GetHeight();
      PutGlyph(put, target, glyph, x, y, std::min(gw, width - x), std::min(gh, height - y));
      // An ordinary glyph advances the pen by its full width, even when it was clipped.
      x += gw + s.CharSpacing;
      ++i;
    }
  }
  glyph.Release();
  if (!failed)
    return true;
  DebugPrint(common::FormatString(SJIS("【構築手順】テキスト書き込みに失敗しました。Ｘ：%d Ｙ：%d テキスト：%s\n"),
                                  s.DestRect[0], s.DestRect[1], s.Text.c_str()));
  return false;
}

bool TextBlend(CSpriteSurface& t, const CConstructionProcess& s) { return WriteText(t, s, ETextPut::kBlend); }
bool TextCopy(CSpriteSurface& t, const CConstructionProcess& s) { return WriteText(t, s, ETextPut::kCopy); }
bool TextAlphaBlend(CSpriteSurface& t, const CConstructionProcess& s) { return WriteText(t, s, ETextPut::kAlphaBlend); }
bool TextAlphaCopy(CSpriteSurface& t, const CConstructionProcess& s) { return WriteText(t, s, ETextPut::kAlphaCopy); }

}  // namespace

std::vector<std::string> SplitStepCharacters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    // A lead byte joins the next byte only when one follows. In a 3-byte text whose last byte is a
    // lead, each byte becomes its own piece.
    const bool twoBytes = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
    const size_t length = twoBytes && i + 1 < text.size() ? 2 : 1;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}

void MeasureDashRun(int64_t n, const textsurface::CTextSurfaceProperty& property, int32_t spacing, int64_t& width,
                    int32_t& height) {
  int32_t dash = 0;
  if (!textsurface::GetCharWidth(property, kDash, dash))
    dash = 0;
  // Example: 3 dashes 16 wide with spacing 2 give 3 x 18 - 2 = 52; a dash that cannot be measured
  // gives 3 x 2 - 2 = 4.
  width = n * (int64_t{dash} + spacing) - spacing;
  height = property.GetCellSize();
}

TextStepFunction FindTextStep(int kind) {
  switch (kind) {
    case 7: return &TextBlend;
    case 8: return &TextCopy;
    case 23: return &TextAlphaBlend;
    case 24: return &TextAlphaCopy;
    default: return nullptr;
  }
}

}  // namespace partsengine
