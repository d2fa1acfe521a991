/*
 * Inflates one whole stream into a plane of fixed size and zero-fills every byte the stream left
 * unwritten, so a successful plane is fully defined.
 */
#include "media/codec/planeinflate.h"

#include <cstring>

#include "base/wholeinflate.h"

namespace decodecg {

bool InflatePlane(const uint8_t* stream, size_t streamSize, uint8_t* plane, size_t planeSize) {
  size_t produced = 0;
  if (!plane || !nutria::InflateWhole(stream, streamSize, plane, planeSize, &produced))
    return false;
  std::memset(plane + produced, 0, planeSize - produced);
  return true;
}

}  // namespace decodecg
