// The header-information objects behind ICGInfo, one class per CG kind.
// They are made complete and never change afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "base/interface.h"
#include "interfaces/icginfo.h"

namespace cgmanager {

// The fields every kind has; margins and scales answer their neutral values
// unless a kind overrides them.
class CCGInfoBase : public common::SuicideRefCounter<ICGInfo> {
public:
  int32_t GetWidth() override { return m_width; }
  int32_t GetHeight() override { return m_height; }
  int32_t GetDepth() override { return m_depth; }
  const char* GetName() override { return m_name.c_str(); }
  int32_t GetMarginTop() override { return 0; }
  int32_t GetMarginBottom() override { return 0; }
  int32_t GetMarginLeft() override { return 0; }
  int32_t GetMarginRight() override { return 0; }
  int32_t GetScaleX() override { return 100; }
  int32_t GetScaleY() override { return 100; }

protected:
  CCGInfoBase(int32_t width, int32_t height, int32_t depth, std::string name)
      : m_width(width), m_height(height), m_depth(depth), m_name(std::move(name)) {}

private:
  int32_t m_width;
  int32_t m_height;
  int32_t m_depth;
  std::string m_name;
};

// A plain image: its size, depth 32 and the name it was asked by.
class CCGInfo final : public CCGInfoBase {
public:
  CCGInfo(int32_t width, int32_t height, std::string name) : CCGInfoBase(width, height, 32, std::move(name)) {}
  int32_t GetType() override { return kCGInfoPlain; }
};

// A difference CG: the picture's size and the base CG's name.
class CDCFInfo final : public CCGInfoBase {
public:
  CDCFInfo(int32_t width, int32_t height, int32_t depth, std::string baseName)
      : CCGInfoBase(width, height, depth, std::move(baseName)) {}
  int32_t GetType() override { return kCGInfoDCF; }
};

// A trimmed CG: the untrimmed canvas and the margins trimmed away.
class CPCFInfo final : public CCGInfoBase {
public:
  CPCFInfo(int32_t width, int32_t height, int32_t depth, std::string name, int32_t left, int32_t top, int32_t right,
           int32_t bottom)
      : CCGInfoBase(width, height, depth, std::move(name)),
        m_left(left),
        m_top(top),
        m_right(right),
        m_bottom(bottom) {}
  int32_t GetType() override { return kCGInfoPCF; }
  int32_t GetMarginTop() override { return m_top; }
  int32_t GetMarginBottom() override { return m_bottom; }
  int32_t GetMarginLeft() override { return m_left; }
  int32_t GetMarginRight() override { return m_right; }

private:
  int32_t m_left;
  int32_t m_top;
  int32_t m_right;
  int32_t m_bottom;
};

// A cut-out CG: the cut's size, the base CG's name and the display scales.
class CCCRInfo final : public CCGInfoBase {
public:
  CCCRInfo(int32_t width, int32_t height, int32_t depth, std::string baseName, int32_t scaleX, int32_t scaleY)
      : CCGInfoBase(width, height, depth, std::move(baseName)), m_scaleX(scaleX), m_scaleY(scaleY) {}
  int32_t GetType() override { return kCGInfoCCR; }
  int32_t GetScaleX() override { return m_scaleX; }
  int32_t GetScaleY() override { return m_scaleY; }

private:
  int32_t m_scaleX;
  int32_t m_scaleY;
};

}  // namespace cgmanager
