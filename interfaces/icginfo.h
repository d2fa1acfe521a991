// ICGInfo: what a CG's header says about it, read without decoding pixels.
//
// Every CG has one: a plain image (type 0) reports its own size, depth 32 and
// the name it was asked by; the three description files report their header
// fields (see media/cg/cginfofile.h for the files):
//
//   type  kind                     width, height       name           margins  scales
//   0     plain image              image size          name asked     0        100
//   1     difference CG (DCF)      picture size        base CG        0        100
//   2     trimmed CG (PCF)         untrimmed canvas    its own name   trimmed  100
//   3     cut-out CG (CCR)         cut size            base CG        0        as stored
//
// The object never changes after it is made; any thread may read it.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"

enum ECGInfoType : int32_t {
  kCGInfoPlain = 0,
  kCGInfoDCF = 1,
  kCGInfoPCF = 2,
  kCGInfoCCR = 3,
};

class ICGInfo : public IInterface {
public:
  virtual int32_t GetType() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual int32_t GetDepth() = 0;
  // A zero-ended text that lives as long as the object.
  virtual const char* GetName() = 0;
  virtual int32_t GetMarginTop() = 0;
  virtual int32_t GetMarginBottom() = 0;
  virtual int32_t GetMarginLeft() = 0;
  virtual int32_t GetMarginRight() = 0;
  // Percent; 100 unless a cut-out asks to be shown scaled.
  virtual int32_t GetScaleX() = 0;
  virtual int32_t GetScaleY() = 0;

protected:
  ~ICGInfo() = default;
};

TAZRE_INTERFACE_ID(ICGInfo, "{18609FFC-13E3-4F31-9F82-16FFB3A4E1D9}");
