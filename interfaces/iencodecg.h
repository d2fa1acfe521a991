// IEncodeCG: turns a 32-bit surface into the bytes of an image file.  An
// encoder is asked for by identifier (encodecg::CreateEncodeCG): QNT keeps
// every colour and alpha byte; JPEG (quality 80) drops alpha.
#pragma once

#include <cstdint>

#include "base/imemory.h"
#include "base/interface.h"
#include "base/interfaceid.h"

class ISurface;

class IEncodeCG : public IInterface {
public:
  // The file's bytes (caller's reference), or null.  option is reserved (0).
  virtual IMemory* Encode(ISurface* surface, int32_t option) = 0;

protected:
  ~IEncodeCG() = default;
};

// The identifiers that choose an encoder.
inline constexpr common::SInterfaceId kEncodeQNTId =
    common::SInterfaceId::Parse("{0BB1D361-659C-4025-A696-8E9AEBEADE3A}");
inline constexpr common::SInterfaceId kEncodeJPEGId =
    common::SInterfaceId::Parse("{C8A138FA-AD67-472B-B0B2-9F069A297C90}");
