// One segment of a laid-out text: a run of characters that share one
// decoration, one alignment anchor and one reveal timing, with an optional
// ruby above it.  A segment whose text is exactly "\n" is a line break; every
// other segment lies on the current line.  The text sprite (textsprite.h)
// makes the segments from its marked-up text and places them each frame.
//
// Glyphs: each character of the text (and of the ruby) gets one sprite
// surface holder.  The characters' surfaces come from the glyph source; the
// distinct ones are packed once into 2048 x 2048 pages (those of a segment,
// or in a text sprite's layout those of all its segments at once), and
// each holder shows its character's rectangle of a page.  With dash joining
// on, a run of two or more dashes (0x81 0x5C) becomes left, middle and right
// pieces of one unbroken bar.
//
// Reveal: character i of a segment starts to fade in i x charTime ms after
// the segment's start time and is whole 200 ms later; the segments of a text
// start one after another on one clock (each at the previous one's end).
// Once every glyph is whole the segment's charTime becomes 0.
//
// Layout limits: a text sprite hands its segments a CTextBuildContext, which
// memoises the character surfaces of one layout and caps what a layout may
// build (characters and page pixels).  A segment over the cap keeps its text
// but builds no glyphs, as if its characters could not be packed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "graphics/text/textmetrics.h"
#include "interfaces/igraph.h"
#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/textsurface.h"
#include "parts/core/sprite.h"
#include "parts/sprites/textdecoration.h"

namespace partsengine {

class CSpriteSurface;
class CSurfacePackList;
class CTextLineSprite;
struct SPartsDrawState;

// The two bytes of the dash character that dash joining draws as one bar.
inline constexpr char kDashLead = '\x81';
inline constexpr char kDashTrail = '\x5C';
// The side of the square pages a segment packs its glyphs into.
inline constexpr int32_t kGlyphPageSize = 2048;
// The longest side of a highlight rectangle.  A highlight is one glyph's
// advance wide and one line high, and no glyph is drawn larger than
// kMaxDrawnFontSize: twice that leaves room for margins and spacing.  A
// side past it only comes from a runaway spacing or font size, and the
// rectangle stops there instead of reserving gigabytes for every
// highlighted character.
inline constexpr int32_t kMaxHighlightSide = 2 * textsurface::kMaxDrawnFontSize;

using SpriteSurfaceList = std::vector<std::unique_ptr<CSpriteSurface>>;

// What the segments of one layout share: the character surfaces fetched so
// far and the layout's budget.
class CTextBuildContext {
public:
  // The most characters (text and ruby) one layout builds glyphs for.
  static constexpr int64_t kMaxCharacters = 65536;
  // The most page and dash pixels one layout makes (256 MiB of surfaces).
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;

  CTextBuildContext();
  ~CTextBuildContext();

  // Forgets the fetched surfaces and refills the budget (placing the
  // glyphs of a layout still open first).
  void Reset();

  // A layout's shared pages.  Between BeginLayout and FinishLayout the
  // segments built with this context fetch their glyphs and make their
  // holders, but leave the glyph holders empty; FinishLayout packs the
  // distinct glyphs of all of them once, onto pages the whole layout
  // shares, and places every waiting holder.  A character that comes back
  // all over a page is then copied once, and the page draws from a texture
  // or two instead of one per segment.  The pages of the last few layouts
  // (of any text sprite) are kept: a layout whose glyphs all lie on one of
  // them shows those.  Outside a layout every segment packs its own
  // glyphs.
  void BeginLayout();
  void FinishLayout();
  bool IsLayoutOpen() const { return m_layoutOpen; }
  // The segment's holders wait for FinishLayout; a segment destroyed before
  // it is forgotten.
  void AddWaitingSegment(CTextLineSprite* segment);
  void ForgetWaitingSegment(CTextLineSprite* segment);
  // The glyph source's surface for the character, fetched once per layout.
  common::CInterfacePtr<ISurface> Fetch(const textsurface::CTextSurfaceProperty& property,
                                        const std::string& character);
  // Fetch for each character in turn, appending its surface (null: none)
  // per character; the property is looked up once for the whole run.  The
  // context holds the surfaces until its next Reset.
  void FetchEach(const textsurface::CTextSurfaceProperty& property, const std::vector<std::string>& characters,
                 std::vector<ISurface*>& surfaces);
  // Takes from the budget; false (and nothing taken) when it does not cover
  // the amount.  The first refusal of a layout writes a debug line.
  bool TakeCharacters(int64_t count);
  bool TakePixels(int64_t count);
  // Whether the budget still covers both amounts (nothing taken).
  bool CanTake(int64_t characters, int64_t pixels) const;
  // Dash bar pieces (kind 0 left, 1 middle, 2 right) of a look and size
  // made from the glyph source in use by earlier segments or layouts, of
  // this sprite or another: a piece is the same picture wherever it shows,
  // and nobody draws on a shared one.  A few small ones are kept for the
  // whole process.
  common::CInterfacePtr<ISurface> FindDashPiece(const textsurface::CTextSurfaceProperty& property, int32_t width,
                                                int32_t height, int kind) const;
  void KeepDashPiece(const textsurface::CTextSurfaceProperty& property, int32_t width, int32_t height, int kind,
                     const common::CInterfacePtr<ISurface>& piece);

private:
  void Refuse();

  struct SFetched;
  // The property's fetches, made the most recent.
  SFetched& FetchedFor(const textsurface::CTextSurfaceProperty& property);
  ISurface* FetchFrom(SFetched& fetched, const std::string& character);
  std::vector<std::unique_ptr<SFetched>> m_fetched;  // one per property, recent first
  bool m_layoutOpen = false;
  std::vector<CTextLineSprite*> m_waiting;  // segments whose glyph holders wait, in build order
  int64_t m_characters = 0;
  int64_t m_pixels = 0;
  bool m_refused = false;
};

// The surfaces of a text's characters, one per character (null: none).
// They are held by the context that fetched them, or, without one, by the
// list itself.
struct SGlyphList {
  std::vector<ISurface*> surfaces;
  std::vector<common::CInterfacePtr<ISurface>> held;
};

// How many layouts' glyph pages are kept, and how many atlas bytes at most
// (a few pages of running text); a larger layout's pages are not kept.
inline constexpr size_t kKeptGlyphLayouts = 4;
inline constexpr int64_t kMaxKeptGlyphPageBytes = int64_t{8} << 20;
// Drops the glyph pages kept from earlier layouts (their memory goes once
// no holder shows them), and how many layouts' pages are kept.
void ReleaseKeptGlyphPages();
size_t CountKeptGlyphPages();

// ---- shared pieces of the layout --------------------------------------------------

// The characters of a text: a byte 0x81-0x9F or 0xE0-0xEF with the byte
// after it (alone when it is the last byte), line feeds skipped, every
// other byte on its own.
std::vector<std::string> SplitTextCharacters(const std::string& text);
// How many strings SplitTextCharacters makes, without making them.
int32_t CountTextCharacters(const std::string& text);
// The surface the glyph source (or the context, when given) makes for each
// character.
SGlyphList MakeGlyphList(const std::vector<std::string>& characters, const textsurface::CTextSurfaceProperty& property,
                         CTextBuildContext* context = nullptr);
// The distinct non-null surfaces, in first-seen order (held by the caller's
// list).
std::vector<ISurface*> CollectGlyphSurfaces(const std::vector<ISurface*>& glyphs);
// The holder shows the surface where the pack list placed it; false (the
// holder left empty) when no page holds it or the surface is null.
bool PlaceGlyph(CSpriteSurface& holder, const CSurfacePackList& packs, ISurface* surface);
// The holders' widths plus the spacing between them.
int32_t GetGlyphRowWidth(int32_t charSpacing, const SpriteSurfaceList& holders);
// The larger of the property's cell height and the tallest holder.
int32_t GetGlyphRowHeight(const SpriteSurfaceList& holders, const textsurface::CTextSurfaceProperty& property);

// Where a glyph at (gx, gy) of gw x gh is drawn inside the clip window:
// without a window (width or height 0 or less) as it stands, whole; outside
// it not at all; otherwise the window's top left corner lies at (dx, dy)
// and the crop is the glyph's part inside the window.
struct SGlyphClip {
  bool visible = true;
  float drawX = 0.0f;
  float drawY = 0.0f;
  common::CRect crop;  // width or height 0: the whole glyph
};
SGlyphClip ClipGlyphToArea(float gx, float gy, int32_t gw, int32_t gh, float dx, float dy, const common::CRect& clip);

// Places a holder: the scratch state (a copy of the layout's state, made
// once by the caller) takes the state's transform moved by (drawX, drawY),
// the crop as its surface area, origin mode 1 and the alpha scaled by the
// fade (0..1), and goes to the holder.
void ApplyGlyphDrawState(CSpriteSurface& holder, const SPartsDrawState& state, SPartsDrawState& scratch, float drawX,
                         float drawY, const common::CRect& crop, float fade);

// The fade of a character that starts at `start` ms: 0 before it, rising to
// 1 over 200 ms.
float GlyphFade(int32_t elapsed, int64_t start);
// The alpha a holder is placed with: the state's alpha scaled by the fade.
int32_t GlyphAlpha(float fade, int32_t stateAlpha);

// ---- the segment ------------------------------------------------------------------------

class CTextLineSprite {
public:
  CTextLineSprite();
  ~CTextLineSprite();
  CTextLineSprite(const CTextLineSprite&) = delete;
  CTextLineSprite& operator=(const CTextLineSprite&) = delete;

  // Each rebuilds the glyphs when any value differs.
  void SetDecoration(const CTextDecoration& decoration);
  void SetRubyDecoration(const CTextDecoration& decoration);
  // Nothing when text, ruby, dashJoin and charTime are the stored ones and
  // the start time is the cursor.  Otherwise builds the glyphs; "\n" makes
  // a line break (no glyphs, no time).  Any other text starts at the cursor,
  // lasts charTime x its characters, and leaves the cursor at its end.
  void SetText(const std::string& text, const std::string& ruby, bool dashJoin, int32_t charTime, int32_t& cursor);
  // Builds the glyphs again from the stored text and ruby, from the same
  // start time.
  void Rebuild();
  // Width: the dash character's width in the decoration (0 when it cannot
  // be measured); height: the decoration's cell height.
  void GetDashSize(int32_t& width, int32_t& height) const;

  // The layout pass's placement serial: one number per drawing state (see
  // the text sprite).  While it stays the same and is not 0, DrawText and
  // DrawRuby leave a holder as it is when it would be placed, shown and
  // faded exactly as by the last pass; any other serial places every holder
  // again.  A new or reset segment has 0.
  void SetPlacementSerial(uint64_t serial);
  uint64_t GetPlacementSerial() const { return m_placementSerial; }

  // Places, clips, fades and highlights the text glyphs, the segment's top
  // left at (x, y); (dx, dy): the block's offsets; clip: the clip window.
  void DrawText(float x, float y, int32_t height, const SPartsDrawState& state, float dx, float dy,
                const common::CRect& clip, int32_t elapsed);
  // The ruby centred over the text, its bottom the ruby decoration's line
  // spacing above the segment's top, revealed over the segment's span.
  void DrawRuby(float x, float y, const SPartsDrawState& state, float dx, float dy, const common::CRect& clip,
                int32_t elapsed);
  // Empties the highlight elements and drops the highlight rectangles.
  void ClearHighlights();
  // Empties the highlight elements only (the rectangles are rebuilt by the
  // next DrawText).
  void ClearHighlightElements() { m_highlights.clear(); }
  void AddHighlightElement(const CTextHighlightModel& element) { m_highlights.push_back(element); }
  const std::vector<CTextHighlightModel>& GetHighlights() const { return m_highlights; }

  // Highlight rectangles, then glyphs, then ruby.
  void Draw();
  void SetMipmap(bool mipmap);
  void CollectEngineSprites(EngineSpriteList& list) const;
  // Whether a shown holder (glyph, ruby glyph or highlight) is hit.
  bool HitTest(int32_t x, int32_t y, bool pixelTest) const;
  void SuspendTextures();
  void ResumeTextures();

  bool IsLineBreak() const { return m_text.size() == 1 && m_text[0] == '\n'; }
  // width (s) and height (s) of the layout: the glyph row's width; the
  // taller of the cell height and the tallest glyph (a line break: the cell
  // height).
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  // The text's character count (glyphs built or not).
  int32_t GetCharacterCount() const { return m_characterCount; }

  const std::string& GetText() const { return m_text; }
  const std::string& GetRuby() const { return m_ruby; }
  const CTextDecoration& GetDecoration() const { return m_decoration; }
  const CTextDecoration& GetRubyDecoration() const { return m_rubyDecoration; }
  const SpriteSurfaceList& GetGlyphs() const { return m_glyphs; }
  const SpriteSurfaceList& GetRubyGlyphs() const { return m_rubyGlyphs; }
  const SpriteSurfaceList& GetHighlightRects() const { return m_highlightRects; }
  int32_t GetAnchor() const { return m_anchor; }
  void SetAnchor(int32_t anchor) { m_anchor = anchor; }
  bool GetDashJoin() const { return m_dashJoin; }
  int32_t GetCharTime() const { return m_charTime; }
  // Ending the reveal: 0 shows every character whole.
  void SetCharTime(int32_t charTime) { m_charTime = charTime; }
  int32_t GetStartTime() const { return m_startTime; }
  int32_t GetEndTime() const { return m_endTime; }
  bool IsTextureSuspended() const { return m_noTexture; }
  // The layout's shared fetches and budget (borrowed; null: none).
  void SetBuildContext(CTextBuildContext* context) { m_context = context; }
  CTextBuildContext* GetBuildContext() const { return m_context; }
  // What the last build took from its context's budget, and whether it
  // built everything it was asked to (no refusal, every page made).
  int64_t GetBuiltCharacters() const { return m_builtCharacters; }
  int64_t GetBuiltPixels() const { return m_builtPixels; }
  bool IsBuildComplete() const { return m_buildComplete; }
  // Back to how a new segment shows its built glyphs before its first
  // layout pass: every holder visible, no highlights.
  void ResetForReuse();

  // Whether glyph holders wait for the layout's pages; their surfaces, in
  // order (null left out).
  bool HasWaitingGlyphs() const { return !m_waiting.empty(); }
  void CollectWaitingSurfaces(std::vector<ISurface*>& surfaces) const;
  // Places the waiting holders on the layout's pages.  Without them (the
  // layout's pages could not be made) each list packs its own glyphs, as
  // outside a layout, and a list whose pages cannot be made either loses
  // its holders.
  void PlaceWaitingGlyphs(const CSurfacePackList* packs);

private:
  // The size and colour a highlight rectangle was made with.
  struct SHighlightRect {
    int32_t width = 0;
    int32_t height = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
  };

  // What a holder was last placed with by a pass of the current serial.
  struct SPlacement {
    float drawX = 0.0f;
    float drawY = 0.0f;
    common::CRect crop;
    int32_t alpha = 0;
    bool visible = false;
    bool placed = false;
  };
  // The drawing state copied once per pass, when a holder needs it.
  class CScratchState;

  void BuildGlyphs(const std::string& text, SpriteSurfaceList& target, bool dashJoin,
                   const textsurface::CTextSurfaceProperty& property);
  CSpriteSurface& AddHolder(SpriteSurfaceList& target, const common::CInterfacePtr<ISurfaceFactory>& factory,
                            const common::CInterfacePtr<IGraph>& graph);
  void AddHighlightRect(size_t index, int32_t width, int32_t height, const SPartsDrawState& state,
                        CScratchState& scratch, float x, float y, float dx, float dy, const common::CRect& clip,
                        float fade, const CTextHighlightModel& colour);
  // Shows or hides the holder by the clip and places it, unless the last
  // pass of this serial left it so.
  void PlaceHolder(CSpriteSurface& holder, SPlacement& last, const SPartsDrawState& state, CScratchState& scratch,
                   const SGlyphClip& placed, float fade);
  void ForgetPlacements();
  void UpdateMeasures();

  std::string m_text;
  std::string m_ruby;
  CTextDecoration m_decoration;
  CTextDecoration m_rubyDecoration;
  SpriteSurfaceList m_glyphs;
  SpriteSurfaceList m_rubyGlyphs;
  SpriteSurfaceList m_highlightRects;
  std::vector<SHighlightRect> m_highlightLooks;  // size and colour of each rectangle
  // One per holder of m_glyphs, m_rubyGlyphs and m_highlightRects, for
  // m_placementSerial.
  std::vector<SPlacement> m_glyphPlacements;
  std::vector<SPlacement> m_rubyPlacements;
  std::vector<SPlacement> m_highlightPlacements;
  uint64_t m_placementSerial = 0;
  std::vector<CTextHighlightModel> m_highlights;
  int32_t m_anchor = 7;
  bool m_dashJoin = true;
  int32_t m_charTime = 0;
  int32_t m_startTime = 0;
  int32_t m_endTime = 0;
  bool m_noTexture = false;
  int32_t m_characterCount = 0;
  int32_t m_rubyCharacterCount = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_rubyWidth = 0;
  CTextBuildContext* m_context = nullptr;
  // A glyph holder waiting for the layout's pages: its list (ruby or text),
  // its place there and its surface (held by the context).
  struct SWaitingGlyph {
    bool ruby;
    uint32_t index;
    ISurface* surface;
  };
  std::vector<SWaitingGlyph> m_waiting;
  int64_t m_builtCharacters = 0;
  int64_t m_builtPixels = 0;
  bool m_buildComplete = false;
};

}  // namespace partsengine
