// A frame source for the screenshot writers: a picture the test made, read
// a rectangle at a time as the engine's read-back is.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "system/mainwindow/screenshot.h"

namespace testsupport {

class CPictureFrame : public mainwindow::IFrameSource {
public:
  // `pixels`: width x height pixels of 4 bytes, rows packed, top row first.
  CPictureFrame(int width, int height, std::vector<uint8_t> pixels, bool works = true)
      : m_width(width), m_height(height), m_pixels(std::move(pixels)), m_works(works) {}

  bool RenderFrame(const std::function<bool(const mainwindow::SFrame& frame)>& use) override {
    if (!m_works)
      return false;
    return use(mainwindow::SFrame{
        m_width, m_height, [this](int x, int y, int width, int height, uint8_t* dest) {
          if (x < 0 || y < 0 || width < 1 || height < 1 || x + width > m_width || y + height > m_height)
            return false;
          for (int row = 0; row < height; ++row)
            std::memcpy(dest + size_t(row) * size_t(width) * 4,
                        m_pixels.data() + (size_t(y + row) * size_t(m_width) + size_t(x)) * 4, size_t(width) * 4);
          return true;
        }});
  }

private:
  int m_width;
  int m_height;
  std::vector<uint8_t> m_pixels;
  bool m_works;
};

}  // namespace testsupport
