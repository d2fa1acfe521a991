// The text sprite (type 19): a parts state that shows a Shift-JIS text with
// its markup (textmarkup.h), per-character reveal, ruby and highlights.
//
// Whenever the text, a decoration or a layout flag changes, the whole text
// is laid out again: the old segments go, the text is tokenized and new
// segments (textline.h) are built.  The per-character time acts only from
// the next layout.  Each update's ApplyDrawState then runs the layout pass:
// it measures the laid-out text, anchors the block by the drawing state's
// origin mode, turns the surface area into a window into the text, starts
// a new line at each line break, aligns each segment within its line by its
// anchor (the text position, or a pos tag), hands the highlights to the
// segments and lets every segment place, clip, fade and highlight its glyphs.
// Text never wraps by itself.  A pass under the same drawing state as the
// last one leaves alone every holder that would be placed as before, so a
// frame mid-reveal touches only the glyphs that are fading in.
//
// Reveal clock: AdvanceTime adds each update's milliseconds, RestartTime
// sets it back to 0; a new layout's segments reveal from time 0 on, so
// characters whose time has passed show at once.
//
// Save block: text decoration (48 bytes), ruby decoration (48), show-newline
// (byte), elapsed (int32), character time (int32), text position (byte; an
// int32 below version 39), area x, y, width, height (int32), highlight count
// n (int32) and n x (start, count, red, green, blue) (int32), the text
// (zero-ended), tag processing (byte), dash joining (byte).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/types.h"
#include "interfaces/textsurface.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/sprites/textdecoration.h"
#include "parts/sprites/textline.h"
#include "parts/sprites/textmarkup.h"

namespace partsengine {

class CTextSprite final : public CSprite {
public:
  // Size 16 white text, size 10 ruby, text position 7 (bottom left), dash
  // joining on, tags off.
  CTextSprite();
  ~CTextSprite() override;

  // ---- text --------------------------------------------------------------------------
  // Nothing when the text is the current one; otherwise lays it out.
  void SetText(const std::string& text);
  // Appends and lays the whole text out again; marks the sprite dirty.
  void AppendText(const std::string& text);
  // Lays the current text out again.
  void RefreshText();
  // Drops everything up to and including the first line feed; nothing
  // without one.
  void RemoveFirstLine();
  void ReleaseSegments();
  const std::string& GetText() const { return m_text; }

  // ---- look ---------------------------------------------------------------------------
  // False, nothing changed, when any value is negative; a new rectangle
  // marks the sprite dirty.
  bool SetTextRect(int32_t x, int32_t y, int32_t width, int32_t height);
  const common::CRect& GetTextRect() const { return m_area; }
  // Each lays the text out again when the property differs (the spacings
  // are not part of it).
  void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
  void SetTextColor(int32_t red, int32_t green, int32_t blue);
  void SetTextEdgeColor(int32_t red, int32_t green, int32_t blue);
  void SetRubyProperty(const textsurface::CTextSurfaceProperty& property);
  const CTextDecoration& GetTextDecoration() const { return m_textDecoration; }
  const CTextDecoration& GetRubyDecoration() const { return m_rubyDecoration; }

  // Flags and spacings of the layout: each changed value lays the text out
  // again and marks the sprite dirty.
  void SetShowNewline(bool show);
  void SetTextPosition(uint8_t position);
  void SetTagProcessing(bool on);
  void SetDashJoin(bool on);
  void SetCharSpacing(int32_t spacing);
  void SetLineSpacing(int32_t spacing);
  bool GetShowNewline() const { return m_showNewline; }
  uint8_t GetTextPosition() const { return m_textPosition; }
  bool GetTagProcessing() const { return m_tagProcessing; }
  bool GetDashJoin() const { return m_dashJoin; }
  // Stored (dirty when changed) without a new layout.
  void SetCharTime(int32_t milliseconds);
  int32_t GetCharTime() const { return m_charTime; }
  void SetRubyCharSpacing(int32_t spacing);

  // ---- highlights and reveal ---------------------------------------------------------------
  void AddHighlight(int32_t start, int32_t count, int32_t red, int32_t green, int32_t blue);
  void ClearHighlights();
  const std::vector<CTextHighlightModel>& GetHighlights() const { return m_highlights; }
  // Every segment's character time to 0: all characters show whole.
  void EndReveal();
  // No segment's character time above 0.
  bool IsRevealFinished() const;
  int32_t GetElapsed() const { return m_elapsed; }

  // ---- markup and layout ------------------------------------------------------------------
  std::vector<std::string> Tokenize(const std::string& text) const;
  // Appends the tokens' segments.
  void BuildSegments(const std::vector<std::string>& tokens);
  const TextSegmentList& GetSegments() const { return m_segments; }
  // The laid-out text's width and height.
  void GetTextSize(int32_t& width, int32_t& height) const;
  // From segment i to the next line break: the widths' sum (the break
  // excluded) and the largest height (the break included).
  int32_t GetLineWidth(size_t index) const;
  int32_t GetLineHeight(size_t index) const;
  // The sprite's highlights cut into each segment's own character indices.
  void DistributeHighlights();
  // The anchored block of the last layout pass.
  int32_t GetDrawnWidth() const { return m_drawnWidth; }
  int32_t GetDrawnHeight() const { return m_drawnHeight; }

  // ---- the sprite operations --------------------------------------------------------------
  int32_t GetType() const override { return kSpriteTypeText; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override;
  // The layout pass.
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return !m_segments.empty(); }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override;
  void ResumeTextures() override;
  void AdvanceTime(int32_t elapsedMilliseconds) override;
  void RestartTime() override { m_elapsed = 0; }
  bool Save(fileimage::CFileImageMaker& writer) const override;
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override;

private:
  // What a layout pass hands every holder from its drawing state.
  struct SPlacementKey;

  STextMarkupSettings MarkupSettings();
  // The serial of the state's placement key: the last one while the key is
  // the same, otherwise a new one.
  uint64_t PlacementSerialOf(const SPartsDrawState& state);

  CTextDecoration m_textDecoration;
  CTextDecoration m_rubyDecoration;
  std::vector<CTextHighlightModel> m_highlights;
  int32_t m_drawnWidth = 0;
  int32_t m_drawnHeight = 0;
  TextSegmentList m_segments;
  // The last non-empty layout's segments, while a new layout may take them
  // over (see AppendText); nothing draws them.
  TextSegmentList m_retired;
  common::CRect m_area;
  bool m_showNewline = false;
  int32_t m_elapsed = 0;
  int32_t m_charTime = 0;
  uint8_t m_textPosition = 7;
  bool m_dirty = true;
  std::string m_text;
  bool m_tagProcessing = false;
  bool m_dashJoin = true;
  bool m_noTexture = false;
  // The layout's fetched glyphs and budget; the segments borrow it.
  std::unique_ptr<CTextBuildContext> m_buildContext;
  // The last layout pass's placement key and its serial.
  std::unique_ptr<SPlacementKey> m_placementKey;
  uint64_t m_placementSerial = 0;
};

}  // namespace partsengine
