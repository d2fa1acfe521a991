/*
 * Shows a 32-bit value as a row of glyph holders, one CSpriteSurface for each digit, separator and
 * minus sign. The display type picks where each glyph comes from: a CG per glyph, named by
 * formatting the CG name with the glyph index (0); parts of one CG, cut by a width list (1); or
 * text surfaces made from a text property (2). Each setter stores its value and rebuilds the row
 * only on a change: the rebuild turns the value into glyph indices (FillGlyphList), fills a holder
 * for each and sums the row's size. SetValue rebuilds reusing holders whose surface is still the
 * one a fresh glyph would show, so those glyphs are not filled again. ApplyDrawState lays the
 * holders out left to right under the surface area, and Save, Load, Dump and ReadEX carry the same
 * fields.
 */
#include "parts/sprites/numeralsprite.h"

#include <algorithm>
#include <limits>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "media/cg/cgmanager.h"
#include "parts/core/dumpwriter.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/glyphsource.h"

namespace partsengine {

namespace {

const std::string& DisplayTypeKey() { return SJIS("表示タイプ"); }
const std::string& WidthsKey() { return SJIS("幅リスト"); }
const std::string& ValueKey() { return SJIS("数値"); }
const std::string& SeparatorsKey() { return SJIS("コンマ表示"); }
const std::string& SpacingKey() { return SJIS("字間隔"); }
const std::string& NumeralFontTypeKey() { return SJIS("フォントタイプ"); }
const std::string& NumeralFontSizeKey() { return SJIS("フォントサイズ"); }
const std::string& NumeralFontColorKey() { return SJIS("フォント色"); }
const std::string& NumeralFontWeightKey() { return SJIS("フォント太さ"); }
const std::string& NumeralFontEdgeKey() { return SJIS("フォント縁取り"); }
const std::string& NumeralFontEdgeColorKey() { return SJIS("フォント縁取り色"); }
const std::string& FullWidthKey() { return SJIS("全角"); }
const std::string& DigitCountKey() { return SJIS("桁数"); }
const std::string& ZeroPaddingKey() { return SJIS("ゼロパディング"); }

// The tallest image a width-list glyph is cut from.
constexpr int32_t kCutHeight = 65535;

// Clamps a 64-bit sum into the int32 range, so widths and positions added up in 64 bits cannot
// wrap when they go into rectangles or debug lines.
int32_t SaturateNumeral(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The texts a type 2 glyph is made from, in list order: the digits 0 to 9 first, so a digit's
// glyph index is its own value, then minus, then comma.
std::vector<std::string> HalfWidthTexts() {
  std::vector<std::string> texts;
  for (char digit = '0'; digit <= '9'; ++digit)
    texts.emplace_back(1, digit);
  texts.emplace_back("-");
  texts.emplace_back(",");
  return texts;
}

// Full-width digits 82 4F-82 58, minus 81 7C, comma 81 43.
std::vector<std::string> FullWidthTexts() {
  std::vector<std::string> texts;
  for (int digit = 0; digit < 10; ++digit)
    texts.push_back(std::string{'\x82', static_cast<char>(0x4F + digit)});
  texts.emplace_back("\x81\x7C");
  texts.emplace_back("\x81\x43");
  return texts;
}

// [red, green, blue] of an EX array, missing elements 0.
void ReadNumeralEXColor(const common::CEXTreeReader& tree, const std::string& key, int32_t rgb[3]) {
  const common::CEXArrayReader array(tree.GetArray(key));
  for (int i = 0; i < 3; ++i)
    rgb[i] = array.GetInt(i, 0);
}

// A width list as it can cut the CG: a glyph of a negative width, or one
// reaching past the CG's right edge, keeps only its part within the CG, so
// every glyph lies within [0, CG width] and no cut reaches far outside the
// picture.  A CG whose size is unknown (missing, or no name) bounds nothing
// but the negative widths.  One line for each width changed; a list that
// already fits is kept as it is.
std::vector<std::string> FitWidthsToCG(const std::string& name, std::vector<int32_t>& widths) {
  // The CG's width is asked for only when there is a name; -1 marks an unknown width and turns the
  // right-edge bound off.
  const common::CInterfacePtr<ICGInfo> info =
      name.empty() ? common::CInterfacePtr<ICGInfo>() : cgmanager::GetCGInfo(name);
  const int64_t canvas = info.IsNotNull() ? info->GetWidth() : -1;
  std::vector<std::string> lines;
  int64_t givenX = 0, x = 0;
  // Each glyph starts where the fitted ones before it end (x), while its debug line reports the X
  // the given list would have put it at (givenX). Example: a CG 100 wide with widths 40, 40, 40:
  // the third glyph starts at 80, keeps 20, and its line names X 80 and width 40; a width of -5
  // becomes 0 and is reported as well.
  for (size_t i = 0; i < widths.size(); ++i) {
    const int32_t width = widths[i];
    int64_t fit = std::max<int64_t>(0, width);
    if (canvas >= 0)
      fit = std::min(fit, std::max<int64_t>(0, canvas - x));
    if (fit != width) {
      lines.push_back(common::FormatString(
          SJIS("【数字パーツ】ＣＧの外に出る幅を切り詰めました。ＣＧ名：%s 番号：%d Ｘ：%d 幅：%d\n"), name.c_str(),
          static_cast<int32_t>(i), SaturateNumeral(givenX), width));
      widths[i] = static_cast<int32_t>(fit);
    }
    givenX += width;
    x += fit;
  }
  return lines;
}

}  // namespace

// The width list always holds kGlyphCount entries, zero until a list is set; the two text lists
// are built once and the full-width flag chooses between them.
CNumeralSprite::CNumeralSprite()
    : m_widths(kGlyphCount, 0), m_halfTexts(HalfWidthTexts()), m_fullTexts(FullWidthTexts()) {}

CNumeralSprite::~CNumeralSprite() = default;

// ===========================================================================
// Setters
// ===========================================================================

void CNumeralSprite::SetCGName(const std::string& name) {
  // A different display type rebuilds even with the same name, because the glyphs came from
  // another source.
  if (name == m_name && m_displayType == 0)
    return;
  m_name = name;
  m_displayType = 0;
  RebuildDigits();
}

void CNumeralSprite::SetCGNameWithWidths(const std::string& name, const std::vector<int32_t>& widths) {
  // The given list is compared with the stored one, which was fitted; a list that needed fitting
  // never matches here, and the check after the fit covers that case.
  if (name == m_name && m_displayType == 1 && widths == m_widths)
    return;
  // Entries past kGlyphCount are dropped and missing ones are padded with 0, so the stored list
  // always has one width per glyph index.
  std::vector<int32_t> kept(widths.begin(),
                            widths.begin() + static_cast<ptrdiff_t>(std::min<size_t>(widths.size(), kGlyphCount)));
  kept.resize(kGlyphCount, 0);
  const std::vector<std::string> lines = FitWidthsToCG(name, kept);
  // The same list outside the CG again: it was cut and reported already.
  if (!lines.empty() && name == m_name && m_displayType == 1 && kept == m_widths)
    return;
  for (const std::string& line : lines)
    DebugPrint(line);
  m_name = name;
  m_widths = std::move(kept);
  m_displayType = 1;
  RebuildDigits();
}

void CNumeralSprite::SetTextProperty(const textsurface::CTextSurfaceProperty& property) {
  if (property == m_textProperty && m_displayType == 2)
    return;
  m_textProperty = property;
  m_displayType = 2;
  RebuildDigits();
}

// Types above 2 are ignored, which keeps the display type within the three sources that FillGlyph
// and SharedGlyphSurface handle.
void CNumeralSprite::SetDisplayType(uint8_t type) {
  if (type > 2 || type == m_displayType)
    return;
  m_displayType = type;
  RebuildDigits();
}

// Always rebuilds, even for the same value, and is the only setter whose rebuild may reuse the
// holders already shown.
void CNumeralSprite::SetValue(int32_t value) {
  m_value = value;
  RebuildGlyphs(true);
}

void CNumeralSprite::SetFullWidth(bool fullWidth) {
  if (fullWidth == m_fullWidth)
    return;
  m_fullWidth = fullWidth;
  RebuildDigits();
}

void CNumeralSprite::SetSeparators(bool separators) {
  if (separators == m_separators)
    return;
  m_separators = separators;
  RebuildDigits();
}

void CNumeralSprite::SetZeroPadding(bool zeroPadding) {
  if (zeroPadding == m_zeroPadding)
    return;
  m_zeroPadding = zeroPadding;
  RebuildDigits();
}

void CNumeralSprite::SetSpacing(int32_t spacing) {
  if (spacing == m_spacing)
    return;
  m_spacing = spacing;
  RebuildDigits();
}

void CNumeralSprite::SetDigitCount(int32_t count) {
  if (count == m_digitCount)
    return;
  // Any count below 1 is stored as 0, which pads nothing; FillGlyphList also caps the padding at
  // kMaxBuiltDigits.
  m_digitCount = count < 1 ? 0 : count;
  RebuildDigits();
}

// Only the stored area changes: the glyphs stay as they are, and the new area takes effect at the
// next ApplyDrawState.
void CNumeralSprite::SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  const common::CRect area(x, y, width, height);
  if (area == m_area)
    return;
  m_area = area;
  m_dirty = true;
}

// ===========================================================================
// Glyphs
// ===========================================================================

std::vector<int32_t> CNumeralSprite::BuildGlyphList() const {
  std::vector<int32_t> list;
  FillGlyphList(list);
  return list;
}

// Builds glyph indices: separators use m_separatorIndex, minus uses m_minusIndex, and digits use
// their own value. Example: -1234567 with separators collects 7, 6, 5, separator, 4, 3, 2,
// separator, 1, minus, which is reversed into minus, 1, separator, 2, 3, 4, separator, 5, 6, 7.
void CNumeralSprite::FillGlyphList(std::vector<int32_t>& list) const {
  // The magnitude in 64 bits: -2147483648 has one too.
  uint64_t magnitude = m_value < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{m_value})
                                   : static_cast<uint64_t>(m_value);
  size_t digits = 0;
  // The digits == 0 test runs the loop once for zero, so the value 0 has one digit.
  for (uint64_t rest = magnitude; digits == 0 || rest != 0; rest /= 10)
    ++digits;
  // Padding raises the digit count to the asked count; a value that is already longer keeps all of
  // its digits.
  digits = std::max(digits, static_cast<size_t>(std::min(m_digitCount, kMaxBuiltDigits)));
  // Least significant first, then turned round.
  list.clear();
  // Room for the digits, one separator per three digits, and a minus.
  list.reserve(digits + digits / 3 + 1);
  for (size_t i = 0; i < digits; ++i) {
    if (m_separators && i > 0 && i % 3 == 0)
      list.push_back(m_separatorIndex);
    list.push_back(static_cast<int32_t>(magnitude % 10));
    magnitude /= 10;
  }
  if (m_value < 0)
    list.push_back(m_minusIndex);
  std::reverse(list.begin(), list.end());
}

// Loads one glyph into an empty holder from the current display type's source and answers whether
// it loaded; the texts are read only for type 2.
bool CNumeralSprite::FillGlyph(CSpriteSurface& glyph, int32_t index, const std::vector<std::string>& texts) {
  switch (m_displayType) {
    case 0:
      return glyph.LoadCG(GlyphCGName(index), true);
    case 1: {
      // Type 1: the glyph's left edge is the sum of the widths before it, and its cut is
      // kCutHeight tall.
      int64_t x0 = 0;
      for (int32_t i = 0; i < index && i < static_cast<int32_t>(m_widths.size()); ++i)
        x0 += m_widths[static_cast<size_t>(i)];
      const int32_t width = index < static_cast<int32_t>(m_widths.size()) ? m_widths[static_cast<size_t>(index)] : 0;
      // A glyph of no width stays empty.
      if (width < 1)
        return false;
      return glyph.LoadCGPart(m_name, common::CRect(SaturateNumeral(x0), 0, width, kCutHeight));
    }
    case 2:
      glyph.SetTextProperty(m_textProperty);
      return glyph.CreateTextSurface(texts[static_cast<size_t>(index)]);
    default:
      return false;
  }
}

// Formats the glyph names once for each CG name; a new name also forgets every kept CG surface,
// because those were loaded under the old names.
const std::string& CNumeralSprite::GlyphCGName(int32_t index) {
  if (m_glyphCGNames.size() != static_cast<size_t>(kGlyphCount) || m_glyphCGNamesOf != m_name) {
    m_glyphCGNames.clear();
    for (int32_t i = 0; i < kGlyphCount; ++i)
      m_glyphCGNames.push_back(common::FormatString(m_name, i));
    m_glyphCGNamesOf = m_name;
    for (SKeptCG& kept : m_keptCGs)
      kept = SKeptCG();
  }
  return m_glyphCGNames[static_cast<size_t>(index)];
}

common::CInterfacePtr<ISurface> CNumeralSprite::SharedGlyphSurface(int32_t index,
                                                                   const std::vector<std::string>& texts) {
  // The surface a fresh holder for this glyph would show, used only to decide whether a spare
  // holder may be reused; type 1 answers null, so its holders are never reused.
  switch (m_displayType) {
    case 0: {
      const std::string& name = GlyphCGName(index);
      SKeptCG& kept = m_keptCGs[index];
      // A kept surface is answered only while the CG manager's cache generation is the one it was
      // loaded under; any other generation asks the manager again.
      const uint64_t generation = cgmanager::GetCacheGeneration();
      if (kept.surface.IsNotNull() && kept.generation == generation)
        return kept.surface;
      common::CInterfacePtr<ISurface> surface = cgmanager::LoadCGSurface(name);
      // Only a cached answer is kept: one that failed, or came from a file
      // read anew on each load, is asked for again next time.
      kept.surface = cgmanager::IsCachedCGName(name) ? surface : common::CInterfacePtr<ISurface>();
      kept.generation = generation;
      return surface;
    }
    case 2:
      return GetGlyphSource().MakeTextSurface(m_textProperty, texts[static_cast<size_t>(index)]);
    default:
      return {};
  }
}

void CNumeralSprite::RebuildDigits() { RebuildGlyphs(false); }

// Called by every rebuild that does not reuse and by each texture suspend or resume, since older
// spares would not match the new state.
void CNumeralSprite::DropSpareGlyphs() {
  for (auto& spares : m_spareGlyphs)
    spares.clear();
}

void CNumeralSprite::RebuildGlyphs(bool reuse) {
  // Holders by glyph index: one whose glyph answers the surface it already
  // shows is as a fresh one would be.  Any other rebuild starts afresh.
  if (!reuse || m_glyphIndices.size() != m_glyphs.size()) {
    DropSpareGlyphs();
  } else {
    // Each shown holder is set aside under the glyph index it shows, so a digit that stays the
    // same, or moves to another place, can take its holder back; m_glyphIndices runs parallel to
    // m_glyphs.
    for (size_t i = 0; i < m_glyphs.size(); ++i)
      if (m_glyphs[i] && m_glyphIndices[i] >= 0 && m_glyphIndices[i] < kGlyphCount)
        m_spareGlyphs[m_glyphIndices[i]].push_back(std::move(m_glyphs[i]));
  }
  m_glyphs.clear();
  m_glyphIndices.clear();
  m_rowWidth = 0;
  m_rowHeight = 0;
  std::vector<int32_t>& entries = m_entries;
  FillGlyphList(entries);
  const std::vector<std::string>& texts = m_fullWidth ? m_fullTexts : m_halfTexts;
  int64_t rowWidth = 0;
  for (int32_t entry : entries) {
    // An entry outside the glyph range falls back to glyph 0.
    const int32_t index = entry >= 0 && entry < kGlyphCount ? entry : 0;
    std::unique_ptr<CSpriteSurface> glyph;
    std::vector<std::unique_ptr<CSpriteSurface>>& candidates = m_spareGlyphs[index];
    // Only the newest spare of this index is compared; when it does not match, every spare of that
    // index is discarded.
    if (!candidates.empty()) {
      const common::CInterfacePtr<ISurface> surface = SharedGlyphSurface(index, texts);
      CSpriteSurface& kept = *candidates.back();
      // A holder is taken back only if it shows exactly the surface a fresh one would, has no area
      // of its own and has the sprite's current texture state; it may have been hidden as a
      // leading zero, hence SetVisible(true).
      if (surface.IsNotNull() && kept.HasSprite() && kept.GetSprite()->surface.Get() == surface.Get() &&
          !kept.HasArea() && kept.IsTextureSuspended() == m_noTexture) {
        glyph = std::move(candidates.back());
        candidates.pop_back();
        glyph->SetVisible(true);
      } else {
        candidates.clear();  // the glyph shows another surface now
      }
    }
    if (!glyph) {
      glyph = std::make_unique<CSpriteSurface>();
      // The texture state is set before the fill, and it matches the flag the reuse check
      // compares.
      if (m_noTexture)
        glyph->SuspendTexture();
      FillGlyph(*glyph, index, texts);  // a glyph that fails stays empty
    }
    rowWidth += glyph->GetWidth();
    m_rowHeight = std::max(m_rowHeight, glyph->GetHeight());
    m_glyphs.push_back(std::move(glyph));
    m_glyphIndices.push_back(index);
  }
  // Spares left over (digits no longer shown) are kept for later rebuilds, up to kSparesPerGlyph
  // per index, keeping the newest ones.
  for (auto& spares : m_spareGlyphs)
    if (spares.size() > kSparesPerGlyph)
      spares.erase(spares.begin(), spares.end() - static_cast<ptrdiff_t>(kSparesPerGlyph));
  // Spacing goes only between glyphs, so n glyphs add n - 1 spacings; the list always has at least
  // one entry, so this factor is never negative. Example: three glyphs 10 wide with spacing 2 make
  // a row 34 wide.
  rowWidth += int64_t{m_spacing} * (static_cast<int64_t>(m_glyphs.size()) - 1);
  m_rowWidth = SaturateNumeral(rowWidth);
  // Leading zeros and the separators among them show with zero padding
  // only; a minus sign ends the run at once.
  for (size_t i = 0; i < entries.size() && (entries[i] == 0 || entries[i] == m_separatorIndex); ++i)
    m_glyphs[i]->SetVisible(m_zeroPadding);
  // The last glyph always shows, so the value 0 without padding still shows one zero. Example:
  // value 5 with a digit count of 4 lists 0, 0, 0, 5; without zero padding only the 5 shows, but
  // the row is still four glyphs wide.
  if (!m_glyphs.empty())
    m_glyphs.back()->SetVisible(true);
  m_dirty = true;
}

// ===========================================================================
// The sprite operations
// ===========================================================================

void CNumeralSprite::Draw() {
  for (const auto& glyph : m_glyphs)
    glyph->Draw();
}

void CNumeralSprite::ApplyDrawState(SPartsDrawState& state) {
  const common::CRect clipped = ClipSurfaceArea(m_rowWidth, m_rowHeight, m_area);
  const int64_t areaX = clipped.position.x;
  const int64_t areaY = clipped.position.y;
  int64_t shownWidth = clipped.size.width;
  int64_t shownHeight = clipped.size.height;
  // An area that sets one size cuts that axis only.
  if (m_area.size.width < 1)
    shownWidth = int64_t{m_rowWidth} - areaX;
  if (m_area.size.height < 1)
    shownHeight = int64_t{m_rowHeight} - areaY;
  // The anchor offset is computed once, from the shown size of the whole row, and added to every
  // glyph's translation; each glyph then gets origin mode 1 instead of the row's mode.
  const int32_t ax = GetAnchorOffsetX(state.originMode, SaturateNumeral(shownWidth));
  const int32_t ay = GetAnchorOffsetY(state.originMode, SaturateNumeral(shownHeight));
  const CProjection& projection = state.GetProjection();
  float pen = 0.0f;
  // One copy for the row: each glyph sets its own transform, area, shown
  // flag and anchor.
  SPartsDrawState copy = state;
  copy.originMode = 1;
  // Each glyph shows its part from start - column on, at most as wide as the shown width left; the
  // pen then moves on by the spacing plus that visible width. Example: with the area at x 0 and no
  // width set, glyphs 10 wide with spacing 2 start at 0, 12 and 24, and each shows whole.
  for (const auto& holder : m_glyphs) {
    const int64_t column = static_cast<int64_t>(pen);
    const int64_t start = std::max(column, areaX);
    const int64_t visibleWidth =
        std::max<int64_t>(0, std::min(shownWidth - start, int64_t{holder->GetWidth()} - (start - column)));
    const int64_t visibleHeight = std::max<int64_t>(0, std::min(shownHeight - areaY, int64_t{holder->GetHeight()}));
    copy.transform = state.transform;
    copy.transform.Translate(pen + static_cast<float>(ax), static_cast<float>(ay), projection);
    copy.surfaceArea = common::CRect(SaturateNumeral(start - column), SaturateNumeral(areaY), SaturateNumeral(visibleWidth),
                                     SaturateNumeral(visibleHeight));
    // A glyph cut to nothing is marked not shown, in addition to following the row's own shown
    // flag.
    copy.shown = state.shown != 0 && visibleWidth > 0 && visibleHeight > 0 ? 1 : 0;
    holder->ApplyDrawState(copy);
    pen += static_cast<float>(int64_t{m_spacing} + visibleWidth);
  }
}

void CNumeralSprite::SetMipmap(bool mipmap) {
  for (const auto& glyph : m_glyphs)
    if (glyph->HasSprite())
      glyph->GetSprite()->mipmap = mipmap;
}

// Lays the glyphs out on a copy of the state first, so each glyph's hit test uses the transform
// and area a draw would use; the row is hit when any glyph is.
bool CNumeralSprite::HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) {
  SPartsDrawState copy = state;
  ApplyDrawState(copy);
  return std::any_of(m_glyphs.begin(), m_glyphs.end(),
                     [&](const auto& glyph) { return glyph->HitTest(x, y, pixelTest); });
}

// The row's size cut by the surface area, as ClipSurfaceArea gives it.
int32_t CNumeralSprite::GetWidth() const { return ClipSurfaceArea(m_rowWidth, m_rowHeight, m_area).size.width; }

int32_t CNumeralSprite::GetHeight() const { return ClipSurfaceArea(m_rowWidth, m_rowHeight, m_area).size.height; }

// The flag also suspends glyphs built later; spares are dropped because their texture state no
// longer matches the sprite's.
void CNumeralSprite::SuspendTextures() {
  m_noTexture = true;
  DropSpareGlyphs();
  for (const auto& glyph : m_glyphs)
    glyph->SuspendTexture();
}

void CNumeralSprite::ResumeTextures() {
  m_noTexture = false;
  DropSpareGlyphs();
  for (const auto& glyph : m_glyphs)
    glyph->ResumeTexture();
}

void CNumeralSprite::CollectEngineSprites(EngineSpriteList& list) const {
  for (const auto& glyph : m_glyphs)
    list.push_back(glyph->GetSprite());
}

// ===========================================================================
// Save block, dump and EX
// ===========================================================================

bool CNumeralSprite::Save(fileimage::CFileImageMaker& writer) const {
  // The field order here is the order Load reads; colours are written blue, green, red, and the
  // text fields are written for every display type.
  writer.WriteCString(m_name);
  writer.WriteU8(m_displayType);
  writer.WriteInt32(static_cast<int32_t>(m_widths.size()));
  for (int32_t width : m_widths)
    writer.WriteInt32(width);
  writer.WriteInt32(m_value);
  writer.WriteBool(m_separators);
  writer.WriteInt32(m_spacing);
  writer.WriteInt32(m_textProperty.fontType);
  writer.WriteInt32(m_textProperty.fontSize);
  writer.WriteInt32(m_textProperty.color.b);
  writer.WriteInt32(m_textProperty.color.g);
  writer.WriteInt32(m_textProperty.color.r);
  writer.WriteFloat(m_textProperty.weight);
  writer.WriteFloat(m_textProperty.edgeWidth);
  writer.WriteInt32(m_textProperty.edgeColor.b);
  writer.WriteInt32(m_textProperty.edgeColor.g);
  writer.WriteInt32(m_textProperty.edgeColor.r);
  writer.WriteBool(m_fullWidth);
  writer.WriteInt32(m_digitCount);
  writer.WriteBool(m_zeroPadding);
  writer.WriteInt32(m_area.position.x);
  writer.WriteInt32(m_area.position.y);
  writer.WriteInt32(m_area.size.width);
  writer.WriteInt32(m_area.size.height);
  return true;
}

bool CNumeralSprite::Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) {
  m_noTexture = texturesSuspended;
  std::string name;
  if (!reader.ReadCString(name))
    return false;
  uint8_t displayType = 0;
  // Before kSpriteByteFieldsVersion the display type was stored as an int32, and only its low byte
  // is kept.
  if (version < kSpriteByteFieldsVersion) {
    int32_t wide = 0;
    if (!reader.ReadInt32(wide))
      return false;
    displayType = static_cast<uint8_t>(wide & 0xFF);
  } else if (!reader.ReadU8(displayType)) {
    return false;
  }
  int32_t widthCount = 0;
  if (!reader.ReadInt32(widthCount))
    return false;
  // Value by value: the count is only as good as the data behind it.
  std::vector<int32_t> widths;
  // A negative count reads no widths.
  for (int32_t i = 0; i < widthCount; ++i) {
    int32_t width = 0;
    if (!reader.ReadInt32(width))
      return false;
    widths.push_back(width);
  }
  int32_t value = 0, spacing = 0, type = 0, size = 0, digitCount = 0;
  int32_t color[3] = {}, edgeColor[3] = {}, area[4] = {};
  float weight = 0.0f, edge = 0.0f;
  bool separators = false, fullWidth = false, zeroPadding = false;
  // The colours are read back into the arrays from their end, so color[0] takes the red that Save
  // wrote last.
  if (!reader.ReadInt32(value) || !reader.ReadBool(separators) || !reader.ReadInt32(spacing) ||
      !reader.ReadInt32(type) || !reader.ReadInt32(size) || !reader.ReadInt32(color[2]) ||
      !reader.ReadInt32(color[1]) || !reader.ReadInt32(color[0]) || !reader.ReadFloat(weight) ||
      !reader.ReadFloat(edge) || !reader.ReadInt32(edgeColor[2]) || !reader.ReadInt32(edgeColor[1]) ||
      !reader.ReadInt32(edgeColor[0]) || !reader.ReadBool(fullWidth) || !reader.ReadInt32(digitCount) ||
      !reader.ReadBool(zeroPadding))
    return false;
  for (int32_t& v : area)
    if (!reader.ReadInt32(v))
      return false;
  // The area is set before the display type is checked, so a load that fails on an unknown type
  // has already changed the area.
  SetSurfaceArea(area[0], area[1], area[2], area[3]);
  // Type 0 and type 1 loads leave out the text property and full-width flag that were saved with
  // them.
  switch (displayType) {
    case 0:
      SetCGName(name);
      break;
    case 1:
      SetCGNameWithWidths(name, widths);
      break;
    case 2: {
      textsurface::CTextSurfaceProperty property;
      property.Construct(type, size, color[0], color[1], color[2], weight, edge, edgeColor[0], edgeColor[1],
                         edgeColor[2]);
      SetTextProperty(property);
      SetFullWidth(fullWidth);
      break;
    }
    default:
      return false;
  }
  // The value is set without SetValue and the row is rebuilt unconditionally, so the glyphs match
  // the loaded value and m_noTexture even if every setter above returned early; no holder is
  // reused across a load.
  m_value = value;
  RebuildDigits();
  // Each of these setters rebuilds again only if its field changed.
  SetSeparators(separators);
  SetSpacing(spacing);
  SetDigitCount(digitCount);
  SetZeroPadding(zeroPadding);
  return true;
}

bool CNumeralSprite::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  writer.WriteString(CGNameKey(), m_name);
  writer.WriteInt(DisplayTypeKey(), m_displayType);
  if (!m_widths.empty()) {
    std::string list;
    for (int32_t width : m_widths)
      list += DumpIntText(width) + ", ";
    writer.WriteLine(WidthsKey() + " = [" + list + "]");
  }
  writer.WriteInt(ValueKey(), m_value);
  writer.WriteBool(SeparatorsKey(), m_separators);
  writer.WriteInt(SpacingKey(), m_spacing);
  writer.WriteInt(NumeralFontTypeKey(), m_textProperty.fontType);
  writer.WriteInt(NumeralFontSizeKey(), m_textProperty.fontSize);
  writer.WriteInts(NumeralFontColorKey(), {m_textProperty.color.r, m_textProperty.color.g, m_textProperty.color.b});
  writer.WriteFloat(NumeralFontWeightKey(), m_textProperty.weight);
  writer.WriteFloat(NumeralFontEdgeKey(), m_textProperty.edgeWidth);
  writer.WriteInts(NumeralFontEdgeColorKey(),
                   {m_textProperty.edgeColor.r, m_textProperty.edgeColor.g, m_textProperty.edgeColor.b});
  writer.WriteBool(FullWidthKey(), m_fullWidth);
  writer.WriteInt(DigitCountKey(), m_digitCount);
  writer.WriteBool(ZeroPaddingKey(), m_zeroPadding);
  DumpSurfaceArea(writer, m_area);
  return true;
}

bool CNumeralSprite::ReadEX(int32_t, const common::CEXTreeReader& tree, bool texturesSuspended) {
  m_noTexture = texturesSuspended;
  const std::string name = tree.GetString(CGNameKey(), std::string());
  // Unlike Load, an unknown display type in EX data sets no source and fails nothing; the
  // remaining fields are still read.
  const int32_t displayType = tree.GetInt(DisplayTypeKey(), 0);
  if (displayType == 0) {
    SetCGName(name);
  } else if (displayType == 1) {
    const common::CEXArrayReader array(tree.GetArray(WidthsKey()));
    std::vector<int32_t> widths;
    const int count = array.GetCount();
    for (int i = 0; i < count; ++i)
      widths.push_back(array.GetInt(i, 0));
    SetCGNameWithWidths(name, widths);
  } else if (displayType == 2) {
    int32_t color[3] = {}, edgeColor[3] = {};
    ReadNumeralEXColor(tree, NumeralFontColorKey(), color);
    ReadNumeralEXColor(tree, NumeralFontEdgeColorKey(), edgeColor);
    textsurface::CTextSurfaceProperty property;
    property.Construct(tree.GetInt(NumeralFontTypeKey(), 0), tree.GetInt(NumeralFontSizeKey(), 0), color[0], color[1], color[2],
                       tree.GetFloat(NumeralFontWeightKey(), 0.0f), tree.GetFloat(NumeralFontEdgeKey(), 0.0f), edgeColor[0],
                       edgeColor[1], edgeColor[2]);
    SetTextProperty(property);
    SetFullWidth(tree.GetInt(FullWidthKey(), 0) == 1);
  }
  bool present = false;
  const common::CRect area = ReadEXSurfaceArea(tree, present);
  SetSurfaceArea(area.position.x, area.position.y, area.size.width, area.size.height);
  // As in Load, the value is stored directly and the row is rebuilt unconditionally before the
  // remaining setters run.
  m_value = tree.GetInt(ValueKey(), 0);
  RebuildDigits();
  SetSeparators(tree.GetInt(SeparatorsKey(), 0) == 1);
  SetSpacing(tree.GetInt(SpacingKey(), 0));
  SetDigitCount(tree.GetInt(DigitCountKey(), 0));
  SetZeroPadding(tree.GetInt(ZeroPaddingKey(), 0) == 1);
  return true;
}

}  // namespace partsengine
