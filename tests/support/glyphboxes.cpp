/*
 * Makes opaque test surfaces of computed sizes instead of drawing fonts. MakeTextSurface counts
 * each call, refuses empty or missing texts, and caches each box by property and text in m_made,
 * so equal requests get the same surface. WidthOf and HeightOf apply the per-text overrides before
 * the default sizes.
 */
#include "tests/support/glyphboxes.h"

#include "base/path.h"
#include "tests/support/testsurface.h"

namespace glyphboxes {

namespace {

common::CInterfacePtr<ISurface> Box(int32_t width, int32_t height, uint8_t code, int32_t maxSide) {
  // A size outside 1..maxSide gives a null pointer, which MakeTextSurface does not cache.
  if (width < 1 || height < 1 || width > maxSide || height > maxSide)
    return {};
  common::CInterfacePtr<testsupport::CTestSurface> box(new testsupport::CTestSurface(width, height),
                                                       common::AdoptRef);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      box->SetPixel(x, y, code, static_cast<uint8_t>(x), static_cast<uint8_t>(y), 255);
  return common::CInterfacePtr<ISurface>(box.Get());
}

}  // namespace

CGlyphBoxes::CGlyphBoxes() = default;
CGlyphBoxes::~CGlyphBoxes() = default;

int32_t CGlyphBoxes::WidthOf(const textsurface::CTextSurfaceProperty& property, const std::string& text) const {
  const auto found = widths.find(text);
  if (found != widths.end())
    return found->second;
  if (text.empty())
    return 0;
  // For example, at font size 25 a Shift-JIS double-byte character is 25 wide and an ASCII one is
  // (25 + 1) / 2 = 13.
  return common::IsSJISLeadByte(text[0]) ? property.fontSize : (property.fontSize + 1) / 2;
}

int32_t CGlyphBoxes::HeightOf(const textsurface::CTextSurfaceProperty& property, const std::string& text) const {
  const auto found = heights.find(text);
  return found != heights.end() ? found->second : property.GetCellSize();
}

common::CInterfacePtr<ISurface> CGlyphBoxes::MakeTextSurface(const textsurface::CTextSurfaceProperty& property,
                                                             const std::string& text) {
  ++textCalls;
  // textCalls counts refused requests as well.
  if (text.empty() || missing.count(text) > 0)
    return {};
  auto key = std::make_pair(property, text);
  auto found = m_made.find(key);
  if (found != m_made.end())
    return found->second;
  common::CInterfacePtr<ISurface> box =
      Box(WidthOf(property, text), HeightOf(property, text), static_cast<uint8_t>(text.back()), maxSide);
  if (box.IsNotNull())
    m_made.emplace(std::move(key), box);
  return box;
}

bool CGlyphBoxes::GetCharWidth(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                               int32_t& width) {
  width = WidthOf(property, text);
  // width is set even when measurable is false.
  return measurable;
}

common::CInterfacePtr<ISurface> CGlyphBoxes::CreateDashTextSurface(int32_t width, int32_t height,
                                                                   const textsurface::CTextSurfaceProperty&) {
  // Dash boxes are not cached: each call makes a new one.
  ++dashCalls;
  return Box(width, height, 0x5C, maxSide);
}

}  // namespace glyphboxes
