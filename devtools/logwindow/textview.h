// The log window's picture: a 32-bit image the size of the client area
// (rows aligned to 16 bytes), the lines drawn black on white in fixed cells
// of a gothic face at 16 pixels: 8 pixels for a one-byte character, 16 for
// a two-byte Shift-JIS character, 16 pixels a line, starting 4 pixels from
// the left.  The 4-pixel margin stays white even when the text is scrolled
// sideways.  Pixels are 0xAARRGGBB words (bytes B, G, R, A).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class CFontRasterizer;
}

namespace crayfish {

class CLogList;

class CTextView {
public:
  static constexpr int kByteWidth = 8;
  static constexpr int kCharWidth = 16;
  static constexpr int kLineHeight = 16;
  static constexpr int kMargin = 4;
  static constexpr uint32_t kWhite = 0xFFFFFFFFu;

  CTextView();
  virtual ~CTextView();

  // The font; false when no face can be had.
  bool CreateFont();
  void ReleaseFont();
  bool HasFont() const;
  // The image at a client size (empty for a size below 1).
  void CreateImage(int width, int height);
  void ReleaseImage();
  bool HasImage() const { return !m_pixels.empty(); }

  // Draws `rows` rows of lines from `firstLine` on, scrolled `firstColumn`
  // columns to the left.  Without lines or font the image is only white.
  void Render(const CLogList* lines, int firstLine, int firstColumn, int rows);

  const uint32_t* GetPixels() const { return m_pixels.data(); }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetPitch() const { return m_pitch * 4; }

private:
  void DrawLine(const std::string& text, int64_t x, int y);
  // The coverage of one character cell (width x kLineHeight), made once.
  const std::vector<uint8_t>& Glyph(const std::string& character, int width);
  void Fill(int x, int y, int width, int height, uint32_t color);

  std::unique_ptr<platform::CFontRasterizer> m_font;
  std::unordered_map<std::string, std::vector<uint8_t>> m_glyphs;
  std::vector<uint32_t> m_pixels;
  int m_width = 0;
  int m_height = 0;
  int m_pitch = 0;  // in pixels
};

}  // namespace crayfish
