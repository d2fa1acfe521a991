/*
 * Lays out a text sprite's string as a list of segment sprites and places them on screen. Every
 * change of text goes through AppendText: a CTextTokenizer cuts the string and feeds a
 * CTextSegmentBuilder token by token, while the previous segments wait in m_retired so that one
 * built exactly alike can be taken over. Setters that change the layout (decorations, spacing,
 * anchor, tag processing, dash join, newline display) rebuild through RefreshText and set m_dirty;
 * char time and ruby char spacing only set m_dirty and reach the segments at the next layout.
 * ApplyDrawState measures the text, spreads the highlight ranges over the segments and places each
 * segment line by line under its anchor, stamping it with a placement serial that changes only
 * when the drawing state's key changes. Save, Load, Dump and ReadEX carry the settings, highlights
 * and text, and the loaders rebuild the segments from the text.
 */
#include "parts/sprites/textsprite.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>

#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// Field names of the sprite's values in dumps and EX trees; Dump writes them and ReadEX looks them
// up, so both must use the same names.
const std::string& ShowNewlineKey() { return SJIS("改行を表示する"); }
const std::string& CharTimeKey() { return SJIS("一文字辺りの表示時間"); }
const std::string& TextPositionKey() { return SJIS("テキスト位置"); }
const std::string& TextKey() { return SJIS("テキスト"); }
const std::string& TagProcessingKey() { return SJIS("タグ処理有効"); }
const std::string& DashJoinKey() { return SJIS("ダッシュ結合有効"); }
const std::string& HighlightKey() { return SJIS("ハイライト"); }
const std::string& ElementName() { return SJIS("要素"); }
const std::string& StartKey() { return SJIS("開始位置"); }
const std::string& CountKey() { return SJIS("文字数"); }
const std::string& ColorKey() { return SJIS("色"); }
const std::string& TextDecorationKey() { return SJIS("テキスト装飾"); }
const std::string& RubyDecorationKey() { return SJIS("ルビ装飾"); }

// Font size the ruby decoration starts with, set in the constructor before any saved or EX
// decoration replaces it.
constexpr int32_t kRubyFontSize = 10;

// The anchor's column: 0 left, 1 centre, 2 right; its row likewise.
int ColumnOf(int32_t anchor) {
  // Anchors run 1-9 row by row, three to a row, so anchor 8 gives column 1 and RowOf gives row 2;
  // any value outside 1-9, such as 0, falls to column 0 and row 0.
  switch (anchor) {
    case 2: case 5: case 8: return 1;
    case 3: case 6: case 9: return 2;
    default: return 0;
  }
}

int RowOf(int32_t anchor) {
  switch (anchor) {
    case 4: case 5: case 6: return 1;
    case 7: case 8: case 9: return 2;
    default: return 0;
  }
}

// Placement serials of all text sprites: each new drawing state takes the
// next one, so a segment never mistakes one sprite's or pass's for another.
uint64_t NextPlacementSerial() {
  // One counter shared by all text sprites; relaxed ordering is enough because only distinct
  // values matter, and the +1 makes the first serial 1.
  static std::atomic<uint64_t> serial{0};
  return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

// Every value of a drawing state that placing a holder reads, bit for bit,
// except what each holder is given of its own (its place, crop, origin mode
// and faded alpha): states of one key place a holder alike.
struct CTextSprite::SPlacementKey {
  // Add drops any word past kWords, so such words take no part in the comparison.
  static constexpr size_t kWords = 96;
  std::array<uint32_t, kWords> words{};
  size_t count = 0;

  // Only the words are compared, not count; slots never filled stay zero from the
  // value-initialised array.
  bool operator==(const SPlacementKey& other) const { return words == other.words; }

  void Add(uint32_t word) {
    if (count < kWords)
      words[count++] = word;
  }
  // Floats go in by their bits, so -0.0f and 0.0f give different keys and a NaN matches only the
  // same NaN bit pattern.
  void Add(float value) { Add(std::bit_cast<uint32_t>(value)); }
  void Add(const math3d::SMatrix& matrix) {
    for (const auto& row : matrix.m)
      for (float value : row)
        Add(value);
  }

  explicit SPlacementKey(const SPartsDrawState& state) {
    const SPartsTransform& t = state.transform;
    Add(t.halfScreenWidth);
    Add(t.halfScreenHeight);
    Add(t.matrix);
    // The three flags are packed into bytes 0, 1 and 2 of a single word.
    Add(uint32_t{t.verticalFlip} | uint32_t{t.horizontalFlip} << 8 | uint32_t{t.rotated} << 16);
    Add(t.scaleX);
    Add(t.scaleY);
    const CProjection& p = state.GetProjection();
    Add(p.matrix);
    Add(p.inverse);
    // The projection's scalars in a fixed order; two keys compare slot by slot, so the order only
    // has to be the same for every state.
    for (float value : {p.reference.x, p.reference.y, p.reference.z, p.referenceDepth, p.halfWidth, p.halfHeight,
                        p.xToUnit, p.yToUnit, p.nearZ, p.farZ, p.angle, p.nearHalfWidth, p.nearHalfHeight,
                        p.farHalfWidth, p.farHalfHeight, p.kx, p.ky})
      Add(value);
    Add(static_cast<uint32_t>(p.width));
    Add(static_cast<uint32_t>(p.height));
    Add(uint32_t{state.clipSet} | uint32_t{state.drawFilter} << 8 | uint32_t{state.textureFiltering} << 16 |
        uint32_t{state.textureAddressing} << 24);
    // Signed values keep their bits in the cast: -1 becomes 0xFFFFFFFF.
    for (int32_t value : {state.clipRect.position.x, state.clipRect.position.y, state.clipRect.size.width,
                          state.clipRect.size.height, state.multiplyColor[0], state.multiplyColor[1],
                          state.multiplyColor[2], state.addColor[0], state.addColor[1], state.addColor[2],
                          state.alpha, int32_t{state.shown}})
      Add(static_cast<uint32_t>(value));
    // The clipper sprite is keyed by its address, not its contents; the address is split into two
    // words so a 64-bit pointer is compared whole, and the high word is zero where pointers are
    // 32-bit.
    const auto clipper = reinterpret_cast<uintptr_t>(state.clipperSprite.get());
    Add(static_cast<uint32_t>(clipper));
    Add(static_cast<uint32_t>(uint64_t{clipper} >> 32));
  }
};

// Each sprite owns one build context, which every layout then reuses.
CTextSprite::CTextSprite() : m_buildContext(std::make_unique<CTextBuildContext>()) {
  m_rubyDecoration.property.fontSize = kRubyFontSize;
}

CTextSprite::~CTextSprite() {
  ReleaseSegments();
  m_highlights.clear();
}

// ===========================================================================
// Text
// ===========================================================================

void CTextSprite::SetText(const std::string& text) {
  // An unchanged text returns without a layout; otherwise the text is emptied so AppendText lays
  // out the new one alone.
  if (text == m_text)
    return;
  m_text.clear();
  AppendText(text);
}

void CTextSprite::AppendText(const std::string& text) {
  // The old segments wait beside the new layout: one built exactly alike is
  // taken over instead of being built again.  An empty layout keeps the
  // ones waiting (clearing a text before showing it again is common).
  if (!m_segments.empty()) {
    // Clearing after the move leaves m_segments empty for certain, since a moved-from vector is
    // only valid, not guaranteed empty; the builder then starts from an empty list.
    m_retired = std::move(m_segments);
    m_segments.clear();
  }
  // The whole text is laid out again, not only the appended part: appending "b" to "a" rebuilds
  // the segments of "ab".
  m_text += text;
  // The context brackets the layout in this order: Reset, BeginLayout, the builder's work,
  // FinishLayout, Reset; BuildSegments keeps the same order.
  m_buildContext->Reset();
  STextMarkupSettings settings = MarkupSettings();
  // Only this path hands the builder a retired list; BuildSegments leaves it null, so there every
  // segment is built anew.
  settings.retired = &m_retired;
  m_buildContext->BeginLayout();
  CTextSegmentBuilder builder(settings, m_segments);
  // Tokens go to the builder as they are cut: nothing holds the whole list.
  CTextTokenizer tokenizer(m_text, m_tagProcessing);
  // Full is checked before each token, so once kMaxSegments segments exist the rest of the text is
  // not cut at all.
  while (!tokenizer.AtEnd() && !builder.Full()) {
    const std::string_view token = tokenizer.NextTokenView();
    // Matches TokenizeText with showNewline: a " " token goes before each line feed, so the
    // streamed and the list paths feed the builder the same tokens.
    if (m_showNewline && token == "\n")
      builder.Add(" ");
    builder.Add(token);
  }
  m_buildContext->FinishLayout();
  // Retired segments the new layout did not take are dropped only when it made something.
  if (!m_segments.empty())
    m_retired.clear();
  m_buildContext->Reset();
  m_dirty = true;
}

// The text is swapped out so that AppendText, which appends to m_text, starts from empty and lays
// out the same text; the current segments become retired candidates on the way.
void CTextSprite::RefreshText() {
  std::string text;
  text.swap(m_text);
  AppendText(text);
}

// Erases up to and including the first line feed, so "ab\ncd" becomes "cd"; a text with no line
// feed is left as it is and not laid out again.
void CTextSprite::RemoveFirstLine() {
  const size_t feed = m_text.find('\n');
  if (feed == std::string::npos)
    return;
  m_text.erase(0, feed + 1);
  RefreshText();
}

// Both the live and the waiting segments go, so the next layout builds every segment.
void CTextSprite::ReleaseSegments() {
  m_segments.clear();
  m_retired.clear();
}

std::vector<std::string> CTextSprite::Tokenize(const std::string& text) const {
  return TokenizeText(text, m_tagProcessing, m_showNewline);
}

// Appends to m_segments without clearing or retiring them, and with no retired list, so a caller
// wanting a fresh layout must empty the list first.
void CTextSprite::BuildSegments(const std::vector<std::string>& tokens) {
  m_buildContext->Reset();
  const STextMarkupSettings settings = MarkupSettings();
  m_buildContext->BeginLayout();
  CTextSegmentBuilder builder(settings, m_segments);
  for (const std::string& token : tokens) {
    if (builder.Full())
      break;
    builder.Add(token);
  }
  m_buildContext->FinishLayout();
  m_buildContext->Reset();
}

// A snapshot of the current look for one layout; the retired pointer is left null for the caller
// to set.
STextMarkupSettings CTextSprite::MarkupSettings() {
  STextMarkupSettings settings;
  settings.decoration = m_textDecoration;
  settings.rubyDecoration = m_rubyDecoration;
  settings.anchor = m_textPosition;
  settings.charTime = m_charTime;
  settings.tagProcessing = m_tagProcessing;
  settings.dashJoin = m_dashJoin;
  settings.noTexture = m_noTexture;
  settings.context = m_buildContext.get();
  return settings;
}

// ===========================================================================
// Look
// ===========================================================================

bool CTextSprite::SetTextRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Any negative value rejects the whole rectangle and keeps the old one; zero sizes are accepted.
  // The area only moves and clips the layout, so no rebuild follows.
  if (x < 0 || y < 0 || width < 0 || height < 0)
    return false;
  const common::CRect area(x, y, width, height);
  if (!(area == m_area)) {
    m_area = area;
    m_dirty = true;
  }
  return true;
}

void CTextSprite::SetTextProperty(const textsurface::CTextSurfaceProperty& property) {
  if (property == m_textDecoration.property)
    return;
  m_textDecoration.property = property;
  RefreshText();
  m_dirty = true;
}

void CTextSprite::SetTextColor(int32_t red, int32_t green, int32_t blue) {
  // Alpha is forced to 255 and the rest of the property kept; going through SetTextProperty means
  // the same colour causes no rebuild.
  textsurface::CTextSurfaceProperty property = m_textDecoration.property;
  property.color.Set(red, green, blue, 255);
  SetTextProperty(property);
}

void CTextSprite::SetTextEdgeColor(int32_t red, int32_t green, int32_t blue) {
  textsurface::CTextSurfaceProperty property = m_textDecoration.property;
  property.edgeColor.Set(red, green, blue, 255);
  SetTextProperty(property);
}

void CTextSprite::SetRubyProperty(const textsurface::CTextSurfaceProperty& property) {
  if (property == m_rubyDecoration.property)
    return;
  m_rubyDecoration.property = property;
  RefreshText();
  m_dirty = true;
}

void CTextSprite::SetShowNewline(bool show) {
  if (show == m_showNewline)
    return;
  m_showNewline = show;
  RefreshText();
  m_dirty = true;
}

// The value is stored unchecked; ColumnOf and RowOf place anything outside 1-9 at column 0 and row
// 0.
void CTextSprite::SetTextPosition(uint8_t position) {
  if (position == m_textPosition)
    return;
  m_textPosition = position;
  RefreshText();
  m_dirty = true;
}

void CTextSprite::SetTagProcessing(bool on) {
  if (on == m_tagProcessing)
    return;
  m_tagProcessing = on;
  RefreshText();
  m_dirty = true;
}

void CTextSprite::SetDashJoin(bool on) {
  if (on == m_dashJoin)
    return;
  m_dashJoin = on;
  RefreshText();
  m_dirty = true;
}

void CTextSprite::SetCharSpacing(int32_t spacing) {
  if (spacing == m_textDecoration.charSpacing)
    return;
  m_textDecoration.charSpacing = spacing;
  RefreshText();
  m_dirty = true;
}

void CTextSprite::SetLineSpacing(int32_t spacing) {
  if (spacing == m_textDecoration.lineSpacing)
    return;
  m_textDecoration.lineSpacing = spacing;
  RefreshText();
  m_dirty = true;
}

// No rebuild here: segments already built keep their char time, and the new value reaches segments
// through MarkupSettings at the next layout.
void CTextSprite::SetCharTime(int32_t milliseconds) {
  if (milliseconds == m_charTime)
    return;
  m_charTime = milliseconds;
  m_dirty = true;
}

// Like the char time, this reaches segments only at the next layout, which copies
// m_rubyDecoration.
void CTextSprite::SetRubyCharSpacing(int32_t spacing) {
  if (spacing == m_rubyDecoration.charSpacing)
    return;
  m_rubyDecoration.charSpacing = spacing;
  m_dirty = true;
}

// ===========================================================================
// Highlights and reveal
// ===========================================================================

void CTextSprite::AddHighlight(int32_t start, int32_t count, int32_t red, int32_t green, int32_t blue) {
  // Highlights are only stored here; DistributeHighlights hands them to the segments on the next
  // ApplyDrawState.
  m_highlights.push_back(MakeHighlight(start, count, red, green, blue));
  m_dirty = true;
}

void CTextSprite::ClearHighlights() {
  m_highlights.clear();
  m_dirty = true;
}

// A char time of 0 is what IsRevealFinished counts as done, so afterwards it returns true.
void CTextSprite::EndReveal() {
  for (const auto& segment : m_segments)
    segment->SetCharTime(0);
}

// True for an empty segment list too.
bool CTextSprite::IsRevealFinished() const {
  return std::none_of(m_segments.begin(), m_segments.end(),
                      [](const auto& segment) { return segment->GetCharTime() > 0; });
}

void CTextSprite::AdvanceTime(int32_t elapsedMilliseconds) {
  // The sum goes through unsigned arithmetic so it wraps instead of overflowing: INT32_MAX plus 1
  // gives INT32_MIN.
  m_elapsed = static_cast<int32_t>(static_cast<uint32_t>(m_elapsed) + static_cast<uint32_t>(elapsedMilliseconds));
}

// ===========================================================================
// Layout
// ===========================================================================

void CTextSprite::GetTextSize(int32_t& width, int32_t& height) const {
  // Sizes add up in 64 bits and are clamped to 32 bits at the end. A line break adds its line's
  // height plus its own line spacing, and its own height counts only on an empty line: A (20
  // high), break (24, spacing 4), break (24, spacing 4), B (10) gives 20+4, then 24+4, then 10, so
  // a height of 62.
  int64_t w = 0, h = 0, lineW = 0, lineH = 0;
  bool atLineStart = true;
  for (const auto& segment : m_segments) {
    if (!segment->IsLineBreak()) {
      atLineStart = false;
      lineW += segment->GetWidth();
      lineH = std::max<int64_t>(lineH, segment->GetHeight());
    } else {
      h += (atLineStart ? std::max<int64_t>(lineH, segment->GetHeight()) : lineH) +
           segment->GetDecoration().lineSpacing;
      lineW = 0;
      lineH = 0;
      atLineStart = true;
    }
    w = std::max(w, lineW);
  }
  // A text that ends in a line break (lineH is 0) gets the break's height once more for the empty
  // last line.
  if (lineH > 0)
    h += lineH;
  else if (!m_segments.empty() && m_segments.back()->IsLineBreak())
    h += m_segments.back()->GetHeight();
  auto narrow = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  width = narrow(w);
  height = narrow(h);
}

// Sums widths from index up to, but not including, the next line break.
int32_t CTextSprite::GetLineWidth(size_t index) const {
  int64_t width = 0;
  for (size_t i = index; i < m_segments.size() && !m_segments[i]->IsLineBreak(); ++i)
    width += m_segments[i]->GetWidth();
  return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// Unlike the width, the closing line break's own height is part of the maximum.
int32_t CTextSprite::GetLineHeight(size_t index) const {
  int32_t height = 0;
  for (size_t i = index; i < m_segments.size(); ++i) {
    height = std::max(height, m_segments[i]->GetHeight());
    if (m_segments[i]->IsLineBreak())
      break;
  }
  return height;
}

// Only non-break segments advance the character offset. Each inclusive highlight range is cut to
// the segment's characters and made relative: a 5-character segment at offset 10 with a highlight
// from 12 to 20 gets start 2, count 3, end 4.
void CTextSprite::DistributeHighlights() {
  int64_t offset = 0;
  for (const auto& segment : m_segments) {
    if (segment->IsLineBreak())
      continue;
    segment->ClearHighlightElements();
    const int64_t first = offset;
    const int64_t last = offset + segment->GetCharacterCount();
    for (const CTextHighlightModel& h : m_highlights) {
      const int64_t s = h.start;
      const int64_t e = h.end;
      if ((s <= first && first <= e) || (s <= last && last <= e) || (first <= s && e <= last)) {
        const int64_t a = std::max(s, first) - first;
        const int64_t b = std::min(e + 1, last) - first;
        CTextHighlightModel element = h;
        element.start = static_cast<int32_t>(a);
        element.count = static_cast<int32_t>(b - a);
        element.end = static_cast<int32_t>(b - 1);
        segment->AddHighlightElement(element);
      }
    }
    offset = last;
  }
}

// Same key as the last call: the last serial again. Any differing word stores the new key and
// takes a fresh global serial; the first call allocates the key.
uint64_t CTextSprite::PlacementSerialOf(const SPartsDrawState& state) {
  SPlacementKey key(state);
  if (m_placementKey && *m_placementKey == key)
    return m_placementSerial;
  if (m_placementKey)
    *m_placementKey = key;
  else
    m_placementKey = std::make_unique<SPlacementKey>(key);
  m_placementSerial = NextPlacementSerial();
  return m_placementSerial;
}

void CTextSprite::ApplyDrawState(SPartsDrawState& state) {
  // Holders that a pass of the same state would place as the last pass did
  // are left as they are: mid-reveal, only the fading glyphs change.
  const uint64_t serial = PlacementSerialOf(state);
  // Size and highlights are worked out again on every pass, so changes made since the last pass
  // show without a separate step.
  int32_t textWidth = 0, textHeight = 0;
  GetTextSize(textWidth, textHeight);
  DistributeHighlights();
  const common::CRect shown = ClipSurfaceArea(textWidth, textHeight, m_area);
  // The block offset comes from the state's origin mode and the shown size, and moves both the
  // segments and the clip rectangle.
  const int32_t blockX = GetAnchorOffsetX(state.originMode, shown.size.width);
  const int32_t blockY = GetAnchorOffsetY(state.originMode, shown.size.height);
  const float dx = static_cast<float>(blockX);
  const float dy = static_cast<float>(blockY);
  // The clip is the text area moved by the block offset, keeping the area's size.
  const common::CRect clip(FloatToIntSaturated(static_cast<float>(m_area.position.x) + dx),
                           FloatToIntSaturated(static_cast<float>(m_area.position.y) + dy), m_area.size.width,
                           m_area.size.height);
  float cursorX = dx;
  float cursorY = dy;
  bool lineMeasured = false;
  int32_t lineWidth = 0, lineHeight = 0;
  for (size_t i = 0; i < m_segments.size(); ++i) {
    CTextLineSprite& segment = *m_segments[i];
    // Each line is measured once, at its first segment; a line break sets lineMeasured back to
    // false.
    if (!lineMeasured) {
      lineWidth = GetLineWidth(i);
      lineHeight = GetLineHeight(i);
      lineMeasured = true;
    }
    const int32_t segmentHeight = segment.GetHeight();
    int64_t alignX = 0, alignY = 0;
    switch (ColumnOf(segment.GetAnchor())) {
      // Column 1 centres the line in the text width and column 2 right-aligns it: text width 100
      // with line width 60 gives 20 or 40.
      case 1: alignX = FloatToIntSaturated(static_cast<float>(int64_t{textWidth} - lineWidth) * 0.5f); break;
      case 2: alignX = int64_t{textWidth} - lineWidth; break;
      default: break;
    }
    switch (RowOf(segment.GetAnchor())) {
      // Rows align each segment within its line: line height 30 and segment height 20 give 5 for
      // the middle row and 10 for the bottom.
      case 1: alignY = FloatToIntSaturated(static_cast<float>(int64_t{lineHeight} - segmentHeight) * 0.5f); break;
      case 2: alignY = int64_t{lineHeight} - segmentHeight; break;
      default: break;
    }
    const float x = static_cast<float>(alignX) + cursorX;
    const float y = static_cast<float>(alignY) + cursorY;
    // The serial is set before drawing so the segment can tell whether this pass places it as the
    // last one did.
    segment.SetPlacementSerial(serial);
    segment.DrawText(x, y, segmentHeight, state, dx, dy, clip, m_elapsed);
    segment.DrawRuby(x, y, state, dx, dy, clip, m_elapsed);
    // The line break is drawn at the current cursor first; then the cursor returns to the left
    // edge and moves down by the line height plus the break's line spacing.
    if (segment.IsLineBreak()) {
      cursorX = dx;
      cursorY += static_cast<float>(int64_t{lineHeight} + segment.GetDecoration().lineSpacing);
      lineMeasured = false;
    } else {
      cursorX += static_cast<float>(segment.GetWidth());
    }
  }
  // Kept for HitTest's non-pixel test.
  m_drawnWidth = shown.size.width;
  m_drawnHeight = shown.size.height;
}

// ===========================================================================
// The sprite operations
// ===========================================================================

void CTextSprite::Draw() {
  for (const auto& segment : m_segments)
    segment->Draw();
}

void CTextSprite::SetMipmap(bool mipmap) {
  for (const auto& segment : m_segments)
    segment->SetMipmap(mipmap);
}

// ApplyDrawState runs on a copy, so the caller's state stays as passed while the segments are
// placed for this state. The non-pixel test uses the whole drawn rectangle; the pixel test asks
// each segment.
bool CTextSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  if (!pixelTest)
    return IsPointInProjectedRect(x, y, copy, m_drawnWidth, m_drawnHeight);
  return std::any_of(m_segments.begin(), m_segments.end(),
                     [&](const auto& segment) { return segment->HitTest(x, y, pixelTest); });
}

// The area limits the width only when both its sides are positive: an area of 50 by 0 around an
// 80-wide text gives 80.
int32_t CTextSprite::GetWidth() const {
  int32_t width = 0, height = 0;
  GetTextSize(width, height);
  const common::CSize& area = m_area.size;
  return area.width > 0 && area.height > 0 && area.width < width ? area.width : width;
}

int32_t CTextSprite::GetHeight() const {
  int32_t width = 0, height = 0;
  GetTextSize(width, height);
  const common::CSize& area = m_area.size;
  return area.width > 0 && area.height > 0 && area.height < height ? area.height : height;
}

// Later layouts build without textures; retired segments are dropped here instead of being
// suspended.
void CTextSprite::SuspendTextures() {
  m_noTexture = true;
  m_retired.clear();
  for (const auto& segment : m_segments)
    segment->SuspendTextures();
}

// Retired segments are not touched here.
void CTextSprite::ResumeTextures() {
  m_noTexture = false;
  for (const auto& segment : m_segments)
    segment->ResumeTextures();
}

void CTextSprite::CollectEngineSprites(EngineSpriteList& list) const {
  for (const auto& segment : m_segments)
    segment->CollectEngineSprites(list);
}

// ===========================================================================
// Save block, dump and EX
// ===========================================================================

bool CTextSprite::Save(fileimage::CFileImageMaker& writer) const {
  // Load reads the fields in this same order. Only start, count and colour of each highlight are
  // written; Load rebuilds the rest through AddHighlight.
  m_textDecoration.Save(writer);
  m_rubyDecoration.Save(writer);
  writer.WriteBool(m_showNewline);
  writer.WriteInt32(m_elapsed);
  writer.WriteInt32(m_charTime);
  writer.WriteU8(m_textPosition);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  writer.WriteInt32(static_cast<int32_t>(m_highlights.size()));
  for (const CTextHighlightModel& h : m_highlights) {
    writer.WriteInt32(h.start);
    writer.WriteInt32(h.count);
    writer.WriteInt32(h.red);
    writer.WriteInt32(h.green);
    writer.WriteInt32(h.blue);
  }
  writer.WriteCString(m_text);
  writer.WriteBool(m_tagProcessing);
  writer.WriteBool(m_dashJoin);
  return true;
}

// ReleaseSegments empties the retired list first, so the layouts below build every segment. A
// failed read returns false at once, and fields read before it keep their new values.
bool CTextSprite::Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  ReleaseSegments();
  m_noTexture = texturesSuspended;
  if (!m_textDecoration.Load(reader) || !m_rubyDecoration.Load(reader))
    return false;
  bool showNewline = false;
  if (!reader.ReadBool(showNewline))
    return false;
  // Lays out the text still held with the new newline setting; the text read further down is laid
  // out again by the RefreshText at the end.
  if (showNewline != m_showNewline) {
    m_showNewline = showNewline;
    RefreshText();
    m_dirty = true;
  }
  if (!reader.ReadInt32(m_elapsed) || !reader.ReadInt32(m_charTime))
    return false;
  // Older data stored the position as 32 bits; only the low byte is kept, so 0x107 becomes 7.
  if (version < kSpriteByteFieldsVersion) {
    int32_t position = 0;
    if (!reader.ReadInt32(position))
      return false;
    m_textPosition = static_cast<uint8_t>(position & 0xFF);
  } else if (!reader.ReadU8(m_textPosition)) {
    return false;
  }
  // The area is read into locals and applied after the text through SetTextRect, which keeps the
  // old area if any value is negative.
  int32_t area[4] = {};
  for (int32_t& value : area)
    if (!reader.ReadInt32(value))
      return false;
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  ClearHighlights();
  // One element at a time: the count is only as good as the data behind it.
  for (int32_t i = 0; i < count; ++i) {
    int32_t h[5] = {};
    for (int32_t& value : h)
      if (!reader.ReadInt32(value))
        return false;
    AddHighlight(h[0], h[1], h[2], h[3], h[4]);
  }
  if (!reader.ReadCString(m_text) || !reader.ReadBool(m_tagProcessing) || !reader.ReadBool(m_dashJoin))
    return false;
  SetTextRect(area[0], area[1], area[2], area[3]);
  RefreshText();
  m_dirty = true;
  return true;
}

bool CTextSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteBool(ShowNewlineKey(), m_showNewline);
  writer.WriteInt(CharTimeKey(), m_charTime);
  writer.WriteInt(TextPositionKey(), m_textPosition);
  DumpSurfaceArea(writer, m_area);
  writer.WriteString(TextKey(), m_text);
  writer.WriteBool(TagProcessingKey(), m_tagProcessing);
  writer.WriteBool(DashJoinKey(), m_dashJoin);
  writer.WriteLine(HighlightKey());
  for (size_t k = 0; k < m_highlights.size(); ++k) {
    const CTextHighlightModel& h = m_highlights[k];
    // Each element line is the element name followed by its index, one nest unit deep; its members
    // go two units deep.
    writer.WriteLine(kDumpNestUnit + ElementName() + DumpIntText(static_cast<int32_t>(k)));
    const std::string member = std::string(kDumpNestUnit) + kDumpNestUnit;
    writer.WriteLine(member + StartKey() + " = " + DumpIntText(h.start));
    writer.WriteLine(member + CountKey() + " = " + DumpIntText(h.count));
    writer.WriteLine(member + ColorKey() + " = [" + DumpIntText(h.red) + ", " + DumpIntText(h.green) + ", " +
                     DumpIntText(h.blue) + "]");
  }
  // Both decorations dump at the writer's nested indent; the result is that of the ruby
  // decoration's Dump.
  const std::string nested = writer.NestedIndent();
  writer.WriteLine(TextDecorationKey());
  m_textDecoration.Dump(nested, out);
  writer.WriteLine(RubyDecorationKey());
  return m_rubyDecoration.Dump(nested, out);
}

// The version is not read. Missing keys give 0 or an empty text; show newline, tag processing and
// dash join are on only for a value of exactly 1.
bool CTextSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  ReleaseSegments();
  m_noTexture = texturesSuspended;
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  SetTextRect(area.position.x, area.position.y, area.size.width, area.size.height);
  const bool showNewline = tree.GetInt(ShowNewlineKey(), 0) == 1;
  if (showNewline != m_showNewline) {
    m_showNewline = showNewline;
    RefreshText();
    m_dirty = true;
  }
  m_charTime = tree.GetInt(CharTimeKey(), 0);
  // Only the low byte is kept; a missing key gives 0, which places the text at column 0 and row 0.
  m_textPosition = static_cast<uint8_t>(tree.GetInt(TextPositionKey(), 0) & 0xFF);
  m_text = tree.GetString(TextKey(), std::string());
  m_tagProcessing = tree.GetInt(TagProcessingKey(), 0) == 1;
  m_dashJoin = tree.GetInt(DashJoinKey(), 0) == 1;

  ClearHighlights();
  // The highlight node is optional; each child is found by its name, and a missing colour entry
  // reads as 0.
  if (IEXTreeReader* highlights = tree.GetNode(HighlightKey())) {
    const int count = highlights->GetNodeCount();
    const common::CEXTreeReader list(highlights);
    for (int i = 0; i < count; ++i) {
      const common::CEXTreeReader element(list.GetNode(list.GetNodeName(i)));
      const common::CEXArrayReader color(element.GetArray(ColorKey()));
      AddHighlight(element.GetInt(StartKey(), 0), element.GetInt(CountKey(), 0), color.GetInt(0, 0),
                   color.GetInt(1, 0), color.GetInt(2, 0));
    }
  }
  // The decorations are read before the final layout, so RefreshText builds with every value this
  // tree supplied.
  m_textDecoration.ReadEX(common::CEXTreeReader(tree.GetNode(TextDecorationKey())));
  m_rubyDecoration.ReadEX(common::CEXTreeReader(tree.GetNode(RubyDecorationKey())));
  RefreshText();
  m_dirty = true;
  return true;
}

}  // namespace partsengine
