/*
 * Writes a LITP record: the tag truncated or zero-padded to four bytes, then the version, then the
 * first valueBytes bytes of the values, clamped between none and all.
 */
#include "tests/support/litpwriter.h"

#include <algorithm>
#include <cstring>

#include "base/fileimage.h"

namespace litpwriter {

Bytes Write(const SLitpRecord& record) {
  char tag[4] = {};
  std::memcpy(tag, record.tag.data(), std::min<size_t>(record.tag.size(), 4));
  fileimage::CFileImageMaker maker;
  maker.WriteBytes(tag, 4);
  maker.WriteInt32(record.version);
  Bytes values(record.values.size() * 4);
  std::memcpy(values.data(), record.values.data(), values.size());
  maker.WriteBytes(values.data(), std::clamp(record.valueBytes, 0, static_cast<int>(values.size())));
  return maker.GetBytes();
}

}  // namespace litpwriter
