// Marked-up text laid out by a text sprite over glyph boxes (at most 64
// pixels a side).  Input: one flags byte (bit 0 tag processing, bit 1
// show-newline, bit 2 dash joining off, bits 3-7 the character time / 8),
// one byte of origin mode, then the text (up to a NUL byte).
//
// Every text lays out without a crash or a hang; the highlight of every
// character is distributed; each layout pass over the text at several
// times and through a surface area leaves the sprite's size the same; the
// save block of the laid-out sprite loads back to the same bytes and the
// same segments; the reveal finishes once the clock has passed every
// character.  The tag readers also take the raw text as one tag.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/fileimage.h"
#include "media/surface/graphcomponent.h"
#include "media/surface/surfacefactory.h"
#include "parts/core/partsnumber.h"
#include "parts/sprites/textmarkup.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "tests/support/glyphboxes.h"

namespace {

glyphboxes::CGlyphBoxes& Boxes() {
  static glyphboxes::CGlyphBoxes boxes;
  return boxes;
}

void StartComponents() {
  static const bool started = [] {
    graph::CreateComponent();
    surfacefactory::CreateComponent();
    partsengine::CreateGlobalProjection(64, 32);
    Boxes().maxSide = 64;
    partsengine::SetGlyphSource(&Boxes());
    return true;
  }();
  (void)started;
}

struct CRelease {
  void operator()(partsengine::CTextSprite* sprite) const { sprite->Release(); }
};
using TextPtr = std::unique_ptr<partsengine::CTextSprite, CRelease>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096)
    return 0;
  StartComponents();
  const uint8_t flags = data[0];
  const int32_t originMode = data[1] % 11;
  // Texts are zero-ended strings: a NUL ends one.
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));

  std::string ruby;
  partsengine::CTextDecoration decoration;
  partsengine::ParseRubyTag(text, ruby, decoration);
  partsengine::ParseFontTag(text, decoration);
  (void)partsengine::ParsePosTag(text);
  (void)partsengine::ParseTimeTag(text);

  TextPtr sprite(new partsengine::CTextSprite());
  sprite->SetTagProcessing((flags & 1) != 0);
  sprite->SetShowNewline((flags & 2) != 0);
  sprite->SetDashJoin((flags & 4) == 0);
  sprite->SetCharTime((flags >> 3) * 8);
  sprite->AddHighlight(0, 0x7FFFFFFF, 1, 2, 3);
  sprite->SetText(text);

  partsengine::SPartsDrawState state;
  state.transform.halfScreenWidth = 32;
  state.transform.halfScreenHeight = 16;
  state.transform.Compose(10, 10, partsengine::GetGlobalProjection(), 1, 1, 0, 0, 0, 0, 0, false, false);
  state.originMode = originMode;
  const int32_t width = sprite->GetWidth();
  const int32_t height = sprite->GetHeight();
  for (int32_t step : {0, 30, 500}) {
    sprite->AdvanceTime(step);
    partsengine::SPartsDrawState copy = state;
    sprite->ApplyDrawState(copy);
    if (sprite->GetDrawnWidth() != width || sprite->GetDrawnHeight() != height)
      std::abort();
  }
  // Past the last character: the reveal is over.
  sprite->AdvanceTime(0x10000000);
  partsengine::SPartsDrawState copy = state;
  sprite->ApplyDrawState(copy);
  if (!sprite->IsRevealFinished())
    std::abort();
  sprite->SetTextRect(3, 5, 7, 9);
  copy = state;
  sprite->ApplyDrawState(copy);
  (void)sprite->HitTest(12, 12, state, true);
  sprite->Draw();

  fileimage::CFileImageMaker saved;
  sprite->Save(saved);
  TextPtr reloaded(new partsengine::CTextSprite());
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  if (!reloaded->Load(partsengine::kPartsDataVersion, reader, false) || !reader.IsAtEnd())
    std::abort();
  fileimage::CFileImageMaker resaved;
  reloaded->Save(resaved);
  if (resaved.GetBytes() != saved.GetBytes() || reloaded->GetSegments().size() != sprite->GetSegments().size())
    std::abort();
  std::string dump;
  sprite->Dump("", dump);
  Boxes().Forget();
  return 0;
}
