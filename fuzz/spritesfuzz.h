// The CGs the sprite fuzz target's archive holds, shared with its seed
// writer so that seeds name CGs that exist:
//   "abc"   3 x 1 picture
//   "trim"  trimmed CG: canvas 20 x 16, margins left 3, top 2, right 5,
//           bottom 4 around a 12 x 10 picture
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/cginfowriter.h"
#include "tests/support/imagewriters.h"

namespace spritesfuzz {

inline const std::map<std::string, std::vector<uint8_t>>& Entries() {
  static const std::map<std::string, std::vector<uint8_t>> entries = [] {
    std::map<std::string, std::vector<uint8_t>> made;
    made["abc"] = imagewriters::WriteQNT(imagewriters::Pattern(3, 1), true, true);
    cginfowriter::SPCF pcf;
    pcf.width = 20, pcf.height = 16, pcf.name = "trim";
    pcf.left = 3, pcf.top = 2, pcf.right = 5, pcf.bottom = 4;
    pcf.image = imagewriters::WriteQNT(imagewriters::Pattern(12, 10), true, true);
    made["trim"] = cginfowriter::WritePCF(pcf);
    return made;
  }();
  return entries;
}

}  // namespace spritesfuzz
