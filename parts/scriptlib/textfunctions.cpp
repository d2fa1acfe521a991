// "PartsEngine" text sprite functions (sprite type 19): the text of a parts
// state, its area, highlights, layout flags, reveal, and the fonts and
// spacings of the text and its ruby.  Like every sprite function they give
// the state's slot a text sprite first (another kind is replaced by a
// default one); a state outside 0..3 names no slot: setters answer false,
// getters their empty value and write nothing.
#include <cmath>

#include "parts/core/partsview.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptparts.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/sprites/textsprite.h"

namespace partsengine::script {

namespace {

CTextSprite* TextSpriteOf(int32_t parts, int32_t state) {
  CGUIPartsView* view = PartsViewOf(parts, state);
  return view ? view->GetTextSprite(state) : nullptr;
}

// The text font with one value changed by `change`, handed to the sprite
// (which lays the text out again when the font differs); false for no slot.
template <class F>
bool ChangeTextFont(int32_t parts, int32_t state, F change) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  textsurface::CTextSurfaceProperty font = sprite->GetTextDecoration().property;
  change(font);
  sprite->SetTextProperty(font);
  return true;
}

// A NaN width is kept out of the font, as a font built from ten values does.
float TextFontWidth(float width) { return std::isnan(width) ? 0.0f : width; }

}  // namespace

// ---- the text -------------------------------------------------------------------------

// A text other than the current one replaces it and its layout; true.
bool SetPartsText(int32_t parts, const std::string& text, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetText(text);
  return true;
}

std::string GetPartsText(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite ? sprite->GetText() : std::string();
}

bool AppendPartsText(int32_t parts, const std::string& text, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->AppendText(text);
  return true;
}

// Everything up to and including the first line feed goes; a text without
// one stays.  True either way.
bool DeletePartsTextFirstLine(int32_t parts, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->RemoveFirstLine();
  return true;
}

// Refused (the old area kept) when any value is negative; true either way.
bool SetPartsTextSurfaceArea(int32_t parts, int32_t x, int32_t y, int32_t width, int32_t height, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetTextRect(x, y, width, height);
  return true;
}

void GetPartsTextSurfaceArea(int32_t parts, CRefInt x, CRefInt y, CRefInt width, CRefInt height, int32_t state) {
  if (const CTextSprite* sprite = TextSpriteOf(parts, state)) {
    const common::CRect& area = sprite->GetTextRect();
    x.Set(area.position.x);
    y.Set(area.position.y);
    width.Set(area.size.width);
    height.Set(area.size.height);
  }
}

// ---- highlights -------------------------------------------------------------------------

// Characters start .. start + count - 1 in a colour, as the only highlight.
void SetPartsTextHighlight(int32_t parts, int32_t start, int32_t count, int32_t red, int32_t green, int32_t blue,
                           int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state)) {
    sprite->ClearHighlights();
    sprite->AddHighlight(start, count, red, green, blue);
  }
}

void AddPartsTextHighlight(int32_t parts, int32_t start, int32_t count, int32_t red, int32_t green, int32_t blue,
                           int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->AddHighlight(start, count, red, green, blue);
}

void ClearPartsTextHighlights(int32_t parts, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->ClearHighlights();
}

// ---- layout flags and reveal ----------------------------------------------------------------

void SetPartsTextShowNewline(int32_t parts, bool show, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->SetShowNewline(show);
}

bool GetPartsTextShowNewline(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite && sprite->GetShowNewline();
}

// Acts from the next layout on.
void SetPartsTextCharDisplayTime(int32_t parts, int32_t time, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->SetCharTime(time);
}

int32_t GetPartsTextCharDisplayTime(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite ? sprite->GetCharTime() : 0;
}

// The low 8 bits.
void SetPartsTextPosition(int32_t parts, int32_t position, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->SetTextPosition(static_cast<uint8_t>(position & 0xFF));
}

int32_t GetPartsTextPosition(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite ? sprite->GetTextPosition() : 0;
}

void SetPartsTextTagProcessing(int32_t parts, bool enabled, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->SetTagProcessing(enabled);
}

bool GetPartsTextTagProcessing(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite && sprite->GetTagProcessing();
}

// Every laid-out line shows whole at once.
void ResetPartsTextLineProgress(int32_t parts, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->EndReveal();
}

bool IsPartsTextLineProgressZero(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite && sprite->IsRevealFinished();
}

// ---- the text font and spacings -----------------------------------------------------------

bool SetPartsTextFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                      float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth,
                      int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetTextProperty(
      MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
  return true;
}

void GetPartsTextFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                      CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth,
                      int32_t state) {
  if (const CTextSprite* sprite = TextSpriteOf(parts, state))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.Write(
        sprite->GetTextDecoration().property);
}

bool SetPartsTextFontType(int32_t parts, int32_t type, int32_t state) {
  return ChangeTextFont(parts, state, [&](textsurface::CTextSurfaceProperty& font) { font.fontType = type; });
}

bool SetPartsTextFontSize(int32_t parts, int32_t size, int32_t state) {
  return ChangeTextFont(parts, state, [&](textsurface::CTextSurfaceProperty& font) { font.fontSize = size; });
}

// Each channel clamped to 0..255, alpha 255.
bool SetPartsTextFontColor(int32_t parts, int32_t red, int32_t green, int32_t blue, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetTextColor(red, green, blue);
  return true;
}

bool SetPartsTextFontWeight(int32_t parts, float weight, int32_t state) {
  return ChangeTextFont(parts, state,
                        [&](textsurface::CTextSurfaceProperty& font) { font.weight = TextFontWidth(weight); });
}

bool SetPartsTextFontEdgeColor(int32_t parts, int32_t red, int32_t green, int32_t blue, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetTextEdgeColor(red, green, blue);
  return true;
}

bool SetPartsTextFontEdge(int32_t parts, float edge, int32_t state) {
  return ChangeTextFont(parts, state,
                        [&](textsurface::CTextSurfaceProperty& font) { font.edgeWidth = TextFontWidth(edge); });
}

bool SetPartsTextCharSpacing(int32_t parts, int32_t spacing, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetCharSpacing(spacing);
  return true;
}

bool SetPartsTextLineSpacing(int32_t parts, int32_t spacing, int32_t state) {
  CTextSprite* sprite = TextSpriteOf(parts, state);
  if (!sprite)
    return false;
  sprite->SetLineSpacing(spacing);
  return true;
}

int32_t GetPartsTextCharSpacing(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite ? sprite->GetTextDecoration().charSpacing : 0;
}

int32_t GetPartsTextLineSpacing(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite ? sprite->GetTextDecoration().lineSpacing : 0;
}

// ---- the ruby font ---------------------------------------------------------------------------

void SetPartsTextRubyFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                          float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth,
                          int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->SetRubyProperty(
        MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
}

// Nothing written unless all ten references name variables.
void GetPartsTextRubyFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                          CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue,
                          CRefFloat edgeWidth, int32_t state) {
  if (const CTextSprite* sprite = TextSpriteOf(parts, state))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        sprite->GetRubyDecoration().property);
}

void SetPartsTextRubyCharSpacing(int32_t parts, int32_t spacing, int32_t state) {
  if (CTextSprite* sprite = TextSpriteOf(parts, state))
    sprite->SetRubyCharSpacing(spacing);
}

int32_t GetPartsTextRubyCharSpacing(int32_t parts, int32_t state) {
  const CTextSprite* sprite = TextSpriteOf(parts, state);
  return sprite ? sprite->GetRubyDecoration().charSpacing : 0;
}

}  // namespace partsengine::script
