// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// A pixel surface in memory that the engine draws into directly: 8-bit (a
// grey ramp), 16-bit (5-6-5), 24-bit or 32-bit pixels, rows a multiple of 16
// bytes apart, row 0 on top.  It is always a member of its owner: the last
// release frees the pixels, not the object, and it can be created again.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/isurface.h"

namespace win32only {

class CDIBSurface final : public common::NotifyRefCounter<ISurface> {
public:
  CDIBSurface() = default;
  ~CDIBSurface() override { Destroy(); }

  // Frees what the surface held and makes new pixels (all zero).  False for
  // a size below 1, another depth or a surface too large to address; the
  // surface is then empty.  The owner window is kept only for the owner.
  bool Create(uintptr_t ownerWindow, int width, int height, int bitsPerPixel);
  void Destroy();

  // The bitmap header the surface describes itself with: 40 bytes, then the
  // 256-entry grey palette (8 bits) or the three colour masks (16 bits).
  // Its width is the pitch in pixels; its height is negative (top-down).
  std::vector<uint8_t> FillBitmapInfo() const;

  uintptr_t GetOwnerWindow() const { return m_owner; }

  // ISurface
  // Null when there are no pixels or (x, y) lies outside the surface.
  uint8_t* GetPixelAddress(int x, int y) override;
  uint8_t* GetAuxPixelAddress(int, int) override { return nullptr; }
  int GetWidth() override { return m_width; }
  int GetHeight() override { return m_height; }
  int GetBitsPerPixel() override { return m_bitsPerPixel; }
  int GetPitch() override { return m_pitch; }
  int GetAuxPitch() override { return 0; }
  // Colour pixels without an alpha channel.
  bool HasColour() override { return true; }
  bool HasAlpha() override { return false; }
  // The surface holds pixels.
  bool IsValid() const { return !m_pixels.empty(); }
  // The last release frees the pixels; the object belongs to its owner.
  void OnRelease(int32_t count) override;

  int32_t RefCount() const { return RefCountForTest(); }

private:
  bool m_created = false;
  int m_width = 0;
  int m_height = 0;
  int m_bitsPerPixel = 0;
  int m_bytesPerPixel = 0;
  int m_pitch = 0;
  std::vector<uint8_t> m_pixels;
  uintptr_t m_owner = 0;
};

}  // namespace win32only
