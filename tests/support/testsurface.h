// A 32-bit surface for tests: width x height pixels of 4 bytes, rows a
// chosen pitch apart (at least width x 4), every byte 0 at the start.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interface.h"
#include "interfaces/isurface.h"

namespace testsupport {

class CTestSurface final : public common::SuicideRefCounter<ISurface> {
public:
  // pitch 0: width x 4.
  CTestSurface(int width, int height, int pitch = 0);

  uint8_t* GetPixelAddress(int x, int y) override;
  uint8_t* GetAuxPixelAddress(int32_t, int32_t) override { return nullptr; }
  int GetWidth() override { return m_width; }
  int GetHeight() override { return m_height; }
  int GetBitsPerPixel() override { return 32; }
  int GetPitch() override { return m_pitch; }
  int32_t GetAuxPitch() override { return 0; }
  bool HasColour() override { return true; }
  bool HasAlpha() override { return true; }

  // The four bytes of pixel (x, y).
  std::vector<uint8_t> Pixel(int x, int y);
  void SetPixel(int x, int y, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
  // Every pixel the same four bytes.
  bool IsUniform(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
  std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
  int m_width;
  int m_height;
  int m_pitch;
  std::vector<uint8_t> m_bytes;
};

}  // namespace testsupport
