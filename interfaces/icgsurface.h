// ICGSurface: a decoded image, a surface that also reports where the image
// is to be placed (the offset a QNT header carries; 0 for other formats).
#pragma once

#include <cstdint>

#include "interfaces/isurface.h"

class ICGSurface : public ISurface {
public:
  // Reserved: always 0.
  virtual int32_t GetAttribute(int32_t index) = 0;
  virtual int32_t GetOffsetX() = 0;
  virtual int32_t GetOffsetY() = 0;

protected:
  ~ICGSurface() = default;
};
