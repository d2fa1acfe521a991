/*
 * Draws a widget state as a bevelled face with an optional arrow or check mark. SetRoutine stores
 * one of the Draw* member functions as a member-function pointer, and AddConstruction runs it.
 * Each routine forwards to Draw with one face's offsets, a mark kind, a shift flag and a mark
 * grey. Draw fetches the state's construction sprite from the holder and appends a gradient, a
 * frame and a mark to it, using helpers that offset the colour and reduce triangles and ticks to
 * single lines. The changed flag is set by a differing SetRoutine and cleared by each
 * AddConstruction, so IsChanged is meaningful only between the two.
 */
#include "parts/gui/plaincg.h"

#include <algorithm>
#include <limits>

#include "parts/construction/constructionsprite.h"
#include "parts/core/llparts.h"

namespace partsengine {

namespace {

// The grey of a disabled arrow (arrows are black otherwise; a check mark is
// always black).
constexpr int32_t kPlainArrowGrey = 180;

struct SPlainRGB {
  int32_t r, g, b;
};

// A script's colour can be any number: the offset saturates instead of
// wrapping past the ends of the range.
int32_t PlainOffsetChannel(int32_t value, int32_t offset) {
  // Widening to 64 bits keeps the sum exact before clamping; e.g. a channel of 2147483600 plus
  // offset 90 gives 2147483647 instead of wrapping negative.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + offset, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

SPlainRGB PlainOffsetColour(int32_t r, int32_t g, int32_t b, int32_t offset) {
  return {PlainOffsetChannel(r, offset), PlainOffsetChannel(g, offset), PlainOffsetChannel(b, offset)};
}

void AddPlainLine(CConstructionSprite& sprite, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const SPlainRGB& c) {
  sprite.AddLineWithAlpha(x1, y1, x2, y2, c.r, c.g, c.b);
}

// One line per row (vertical triangles) or column, apex at the named side.
void AddPlainTriangle(CConstructionSprite& sprite, float x0, float y0, float w, float h, bool vertical, bool apexFirst,
                      const SPlainRGB& c) {
  // Trace for an up arrow with w=8, h=4: half is 4 and row k gets half-width m = int(k + 0.5) = k,
  // so rows y0..y0+3 reach 0, 1, 2 and 3 pixels either side of the centre. With apexFirst false
  // the rows run from y0+4 back to y0+1, which puts the apex at the bottom.
  if (vertical) {
    const float half = w / 2.0f;
    // The loop draws ceil(h) rows for a fractional h, and nothing at all when h is zero or
    // negative.
    for (int32_t k = 0; float(k) < h; ++k) {
      const int32_t m = int32_t(half / h * float(k) + 0.5f);
      const int32_t y = apexFirst ? int32_t(float(k) + y0) : int32_t(h - float(k) + y0);
      AddPlainLine(sprite, int32_t(x0 + half + float(m)), y, int32_t(x0 + half - float(m)), y, c);
    }
    return;
  }
  // The same scheme per column: with apexFirst the columns widen rightwards from x0; otherwise
  // they run from x0+w back to x0+1, which puts the apex on the right.
  const float half = h / 2.0f;
  for (int32_t k = 0; float(k) < w; ++k) {
    const int32_t m = int32_t(half / w * float(k) + 0.5f);
    const int32_t x = apexFirst ? int32_t(float(k) + x0) : int32_t(w - float(k) + x0);
    AddPlainLine(sprite, x, int32_t(y0 + half + float(m)), x, int32_t(y0 + half - float(m)), c);
  }
}

// Two strokes of vertical lines, each 0.2*h long. Over the first 30% of the width the line tops
// move from y0+0.5h toward y0+0.8h; over the remaining 70% they move from y0+0.8h back toward
// y0+0.1h. For w=h=10 that is 3 short and 7 long lines, each 2 pixels tall.
void AddPlainCheckMark(CConstructionSprite& sprite, float x0, float y0, float w, float h) {
  const SPlainRGB black{0, 0, 0};
  const int32_t length = int32_t(0.2f * h);
  const int32_t shortCount = int32_t(0.3f * w);
  // When 0.3*w is below 1, shortCount is 0 and the loop body, which divides by it, never runs;
  // longCount behaves the same way in the second loop.
  for (int32_t j = 0; j < shortCount; ++j) {
    const int32_t x = int32_t(x0 + float(j));
    const int32_t top = int32_t(y0 + 0.5f * h + 0.3f * h * float(j) / float(shortCount));
    AddPlainLine(sprite, x, top, x, top + length, black);
  }
  const int32_t longCount = int32_t(0.7f * w);
  const int32_t start = int32_t(x0 + float(shortCount));
  for (int32_t i = 0; i < longCount; ++i) {
    const int32_t top = int32_t(y0 + 0.8f * h - 0.7f * h * float(i) / float(longCount));
    AddPlainLine(sprite, start + i, top, start + i, top + length, black);
  }
}

}  // namespace

void CGUIPlainCG::SetRoutine(Routine routine) {
  if (routine == m_routine)
    return;
  m_routine = routine;
  m_changed = true;
}

void CGUIPlainCG::AddConstruction(CLLParts& holder, int32_t width, int32_t height, int32_t state) {
  // The flag is cleared before the routine runs, so it reads false after any AddConstruction, even
  // when no routine is set.
  m_changed = false;
  if (m_routine != nullptr)
    (this->*m_routine)(holder, width, height, state);
}

void CGUIPlainCG::Draw(CLLParts& holder, int32_t width, int32_t height, int32_t state, const SFace& face, EMark mark,
                       bool shifted, int32_t markGrey) {
  // The sprite is looked up by the state number. The whole draw is skipped when the slot is empty
  // or holds another sprite type, because the static_cast below requires a construction sprite.
  SpritePtr slot = holder.GetSprite(kSpriteTypeConstruction, state);
  if (!slot || slot->GetType() != kSpriteTypeConstruction)
    return;
  auto& sprite = static_cast<CConstructionSprite&>(*slot.Get());
  // Each colour is the widget colour plus one face offset. For example, kNormalFace on (100, 100,
  // 100) gives a gradient from 110 to 90 per channel, a light side of 140 and a dark side of 10.
  const SPlainRGB top = PlainOffsetColour(m_red, m_green, m_blue, face.top);
  const SPlainRGB bottom = PlainOffsetColour(m_red, m_green, m_blue, face.bottom);
  sprite.AddGradient(width, height, top.r, top.g, top.b, bottom.r, bottom.g, bottom.b);
  // The top and bottom are two-pixel bands across the full width; each side is two one-pixel lines
  // between the bands. If either side is under 8 pixels, only the gradient is drawn.
  if (width >= kFrameMinSide && height >= kFrameMinSide) {
    const SPlainRGB light = PlainOffsetColour(m_red, m_green, m_blue, face.light);
    const SPlainRGB dark = PlainOffsetColour(m_red, m_green, m_blue, face.dark);
    sprite.AddRectangle(0, 0, width, 2, light.r, light.g, light.b);
    sprite.AddRectangle(0, height - 2, width, 2, dark.r, dark.g, dark.b);
    AddPlainLine(sprite, 0, 2, 0, height - 2, light);
    AddPlainLine(sprite, 1, 2, 1, height - 3, light);
    AddPlainLine(sprite, width - 2, 2, width - 2, height - 3, dark);
    AddPlainLine(sprite, width - 1, 1, width - 1, height - 3, dark);
  }
  // Sides above kMarkMaxSide skip the mark, which bounds the one-line-per-row loops in the
  // helpers.
  if (mark == EMark::kNone || width > kMarkMaxSide || height > kMarkMaxSide)
    return;
  const float W = float(width);
  const float H = float(height);
  const float shift = shifted ? 1.0f : 0.0f;
  // The check mark fills the middle 60% of the widget from 20% in; an arrow fills the middle 40%
  // from 30% in. For example, a 20x20 down arrow's box is 8x8 at (6, 6), or at (7, 7) for the
  // shifted Down variant.
  if (mark == EMark::kCheck) {
    AddPlainCheckMark(sprite, 0.2f * W + shift, 0.2f * H + shift, 0.6f * W, 0.6f * H);
    return;
  }
  // Arrows use markGrey on all three channels: 0 (black) everywhere except the disabled routines,
  // which pass kPlainArrowGrey.
  const SPlainRGB colour{markGrey, markGrey, markGrey};
  // Up and Down draw rows while Left and Right draw columns; Up and Left put the apex at the start
  // of the box.
  const bool vertical = mark == EMark::kUp || mark == EMark::kDown;
  const bool apexFirst = mark == EMark::kUp || mark == EMark::kLeft;
  AddPlainTriangle(sprite, 0.3f * W + shift, 0.3f * H + shift, 0.4f * W, 0.4f * H, vertical, apexFirst, colour);
}

// These five routines differ only in their face, and none of them draws a mark.
void CGUIPlainCG::DrawNormal(CLLParts& p, int32_t w, int32_t h, int32_t s) {
  Draw(p, w, h, s, kNormalFace, EMark::kNone, false, 0);
}
void CGUIPlainCG::DrawOnCursor(CLLParts& p, int32_t w, int32_t h, int32_t s) {
  Draw(p, w, h, s, kOnCursorFace, EMark::kNone, false, 0);
}
void CGUIPlainCG::DrawDown(CLLParts& p, int32_t w, int32_t h, int32_t s) {
  Draw(p, w, h, s, kDownFace, EMark::kNone, false, 0);
}
void CGUIPlainCG::DrawDisabled(CLLParts& p, int32_t w, int32_t h, int32_t s) {
  Draw(p, w, h, s, kDisabledFace, EMark::kNone, false, 0);
}
void CGUIPlainCG::DrawPressedOnCursor(CLLParts& p, int32_t w, int32_t h, int32_t s) {
  Draw(p, w, h, s, kPressedOnCursorFace, EMark::kNone, false, 0);
}

// Each use defines four routines for one mark. Only Down uses the shifted mark, and only Disabled
// passes the Grey argument; the other three draw the mark with grey 0.
#define TAZRE_PLAIN_MARK_ROUTINES(Name, Mark, Grey)                                      \
  void CGUIPlainCG::Draw##Name##Normal(CLLParts& p, int32_t w, int32_t h, int32_t s) {   \
    Draw(p, w, h, s, kNormalFace, Mark, false, 0);                                       \
  }                                                                                      \
  void CGUIPlainCG::Draw##Name##OnCursor(CLLParts& p, int32_t w, int32_t h, int32_t s) { \
    Draw(p, w, h, s, kOnCursorFace, Mark, false, 0);                                     \
  }                                                                                      \
  void CGUIPlainCG::Draw##Name##Down(CLLParts& p, int32_t w, int32_t h, int32_t s) {     \
    Draw(p, w, h, s, kDownFace, Mark, true, 0);                                          \
  }                                                                                      \
  void CGUIPlainCG::Draw##Name##Disabled(CLLParts& p, int32_t w, int32_t h, int32_t s) { \
    Draw(p, w, h, s, kDisabledFace, Mark, false, Grey);                                  \
  }

// Check passes 0 as its grey, and AddPlainCheckMark draws black regardless of the grey.
TAZRE_PLAIN_MARK_ROUTINES(UpArrow, EMark::kUp, kPlainArrowGrey)
TAZRE_PLAIN_MARK_ROUTINES(DownArrow, EMark::kDown, kPlainArrowGrey)
TAZRE_PLAIN_MARK_ROUTINES(LeftArrow, EMark::kLeft, kPlainArrowGrey)
TAZRE_PLAIN_MARK_ROUTINES(RightArrow, EMark::kRight, kPlainArrowGrey)
TAZRE_PLAIN_MARK_ROUTINES(Check, EMark::kCheck, 0)

#undef TAZRE_PLAIN_MARK_ROUTINES

}  // namespace partsengine
