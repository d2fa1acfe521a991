// Helpers shared by the parts engine's tests.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "base/sjis.h"
#include "exdata/exfile.h"

namespace partstest {

inline std::string ToSJIS(const std::string& utf8) {
  std::string sjis;
  common::UTF8ToSJIS(sjis, utf8);
  return sjis;
}

// An EX text reader over Shift-JIS text; empty when the text does not parse.
inline common::CInterfacePtr<IEXReader> ReadEXText(const std::string& sjis) {
  return exfile::CreateTextEXReader(reinterpret_cast<const uint8_t*>(sjis.data()), sjis.size());
}

}  // namespace partstest
