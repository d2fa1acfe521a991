/*
 * Writes a counted byte stream. Before each byte, a CRandomWidthFiller built from the byte count
 * writes its filler.
 */
#include "tests/support/charmapwriter.h"

#include "base/fileimage.h"
#include "base/charmap.h"

namespace charmapwriter {

void WriteRandomWidthBytes(fileimage::CFileImageBitMaker& writer, const std::vector<uint8_t>& bytes) {
  const auto count = static_cast<int32_t>(bytes.size());
  writer.WriteInt32(count);
  advengine::CRandomWidthFiller filler(count);
  for (const uint8_t byte : bytes) {
    filler.Write(writer);
    writer.WriteU8(byte);
  }
}

}  // namespace charmapwriter
