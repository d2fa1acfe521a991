/*
 * Draws log lines into a 32-bit white image for the log window. CreateFont and CreateImage must
 * both succeed before Render draws any text. Render clears the image, walks the visible rows and
 * hands each line to DrawLine. DrawLine steps through the Shift-JIS bytes in fixed cells and takes
 * each cell's coverage from Glyph, which rasterizes a character once and keeps it in a map that is
 * emptied when it reaches 4096 entries. Coverage is turned into a grey level, so full coverage
 * gives black and partial coverage a lighter grey.
 */
#include "devtools/logwindow/textview.h"

#include <algorithm>

#include "base/path.h"
#include "base/sjis.h"
#include "devtools/logwindow/loglist.h"
#include "platform/fonts.h"

namespace crayfish {

namespace {

// The engine's fixed gothic face.
constexpr char kFaceName[] = "ＭＳ ゴシック";
constexpr int kFontSize = 16;
// Glyphs kept at most; a log of many different characters starts afresh.
constexpr size_t kMaxGlyphs = 4096;

}  // namespace

CTextView::CTextView() = default;
CTextView::~CTextView() = default;

bool CTextView::CreateFont() {
  // Dropping the old font also empties the glyph cache, because the cached coverage was made with
  // that font. When SelectFont fails, the view is left without any font.
  ReleaseFont();
  auto font = std::make_unique<platform::CFontRasterizer>();
  if (!font->SelectFont(kFaceName, kFontSize))
    return false;
  m_font = std::move(font);
  return true;
}

void CTextView::ReleaseFont() {
  m_font.reset();
  m_glyphs.clear();
}

bool CTextView::HasFont() const { return m_font != nullptr; }

void CTextView::CreateImage(int width, int height) {
  ReleaseImage();
  // A zero or negative size leaves the image released, so HasImage is false and Render does
  // nothing.
  if (width < 1 || height < 1)
    return;
  m_width = width;
  m_height = height;
  m_pitch = (width + 3) & ~3;  // 16-byte rows
  m_pixels.assign(static_cast<size_t>(m_pitch) * static_cast<size_t>(height), kWhite);
}

void CTextView::ReleaseImage() {
  m_pixels.clear();
  m_width = m_height = m_pitch = 0;
}

void CTextView::Fill(int x, int y, int width, int height, uint32_t color) {
  // The rectangle is clipped to the image. std::max(left, right) keeps the span empty when the
  // rectangle lies wholly outside on the horizontal axis.
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + width, m_width), bottom = std::min(y + height, m_height);
  for (int row = top; row < bottom; ++row)
    std::fill(m_pixels.begin() + row * m_pitch + left, m_pixels.begin() + row * m_pitch + std::max(left, right),
              color);
}

void CTextView::Render(const CLogList* lines, int firstLine, int firstColumn, int rows) {
  if (!HasImage())
    return;
  Fill(0, 0, m_width, m_height, kWhite);
  if (lines == nullptr || m_font == nullptr)
    return;
  int y = 0;
  for (int row = 0; row < rows; ++row) {
    const int64_t index = static_cast<int64_t>(firstLine) + row;
    if (index < 0)
      continue;
    if (static_cast<uint64_t>(index) >= lines->GetCount())
      break;
    // Example: with firstColumn 3 the text starts at 4 - 3 * 8 = -20, so the first two and a half
    // one-byte cells fall left of the image.
    DrawLine(lines->GetLine(static_cast<size_t>(index)), kMargin - static_cast<int64_t>(firstColumn) * kByteWidth, y);
    y += kLineHeight;
  }
  // Repainting the margin afterwards hides the parts of scrolled cells that land in it.
  Fill(0, 0, kMargin, m_height, kWhite);
}

// Each character is drawn into its own cell, so the text keeps its fixed
// columns whatever the face's widths.
void CTextView::DrawLine(const std::string& text, int64_t x, int y) {
  for (size_t i = 0; i < text.size() && x < m_width;) {
    // A lead byte at the very end of the line has no second byte, so it is drawn as a one-byte
    // cell.
    const bool wide = common::IsSJISLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size();
    const size_t length = wide ? 2 : 1;
    const int width = wide ? kCharWidth : kByteWidth;
    // Cells that lie wholly left of the image are passed over without being rasterized.
    if (x + width > 0) {
      const std::vector<uint8_t>& glyph = Glyph(text.substr(i, length), width);
      const int left = static_cast<int>(x);  // -width < x < m_width here
      for (int row = 0; row < kLineHeight && y + row < m_height; ++row) {
        for (int column = std::max(0, -left); column < width && left + column < m_width; ++column) {
          const uint8_t coverage = glyph[static_cast<size_t>(row * width + column)];
          if (coverage == 0)
            continue;
          // Example: coverage 255 gives level 0 (black) and coverage 64 gives level 191, while
          // alpha stays 0xFF.
          const uint32_t level = 255u - coverage;
          m_pixels[static_cast<size_t>((y + row) * m_pitch + left + column)] =
              0xFF000000u | level << 16 | level << 8 | level;
        }
      }
    }
    x += width;
    i += length;
  }
}

const std::vector<uint8_t>& CTextView::Glyph(const std::string& character, int width) {
  const auto found = m_glyphs.find(character);
  if (found != m_glyphs.end())
    return found->second;
  // Emptying the whole cache keeps its size bounded. The reference returned by an earlier call is
  // used only before the next Glyph call, so the clear does not affect it.
  if (m_glyphs.size() >= kMaxGlyphs)
    m_glyphs.clear();
  std::vector<uint8_t> coverage(static_cast<size_t>(width * kLineHeight), 0);
  std::string utf8;
  // Control bytes and bytes that are no character stay blank.
  if (static_cast<uint8_t>(character[0]) >= 0x20 && common::SJISToUTF8(utf8, character)) {
    platform::SCoverageView view{coverage.data(), width, kLineHeight, width};
    m_font->DrawText(view, utf8);
  }
  return m_glyphs.emplace(character, std::move(coverage)).first->second;
}

}  // namespace crayfish
