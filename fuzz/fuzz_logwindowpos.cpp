// The log window's place file ("LogViewerWindowPos.sav") on arbitrary
// bytes: a record that reads must hold a place a window can take, and
// writes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devtools/logwindow/windowpos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  crayfish::SWindowPos place;
  if (!crayfish::ReadWindowPos(data, size, place))
    return 0;
  if (place.width < 1 || place.width > crayfish::kMaxWindowExtent || place.height < 1 ||
      place.height > crayfish::kMaxWindowExtent)
    __builtin_trap();
  const std::vector<uint8_t> written = crayfish::WriteWindowPos(place);
  if (written.size() != crayfish::kWindowPosSize || std::memcmp(written.data(), data, written.size()) != 0)
    __builtin_trap();
  return 0;
}
