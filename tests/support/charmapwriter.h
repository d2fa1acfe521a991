// Writers of character tables as counted byte streams (the stream form of
// base/charmap.h), for archive and scenario fixtures.
#pragma once

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageBitMaker;
}

namespace charmapwriter {

// A byte stream: the count, then per byte its filler and the byte.
void WriteRandomWidthBytes(fileimage::CFileImageBitMaker& writer, const std::vector<uint8_t>& bytes);

}  // namespace charmapwriter
