/*
 * Reads and writes the 32-bit based records of the 3D files through the file image reader and
 * maker, and interpolates four-float keys. The checked reads test the remaining byte count before
 * reading anything.
 */
#include "scene3d/resources/binaryio.h"

#include "base/fileimage.h"

namespace sealengine {

namespace {

// The value starts at 0 and the read's result is ignored; the callers check the remaining bytes
// first.
float ReadFloatUnchecked(fileimage::CFileImageAnalyser& reader) {
  float value = 0.0f;
  reader.ReadFloat(value);
  return value;
}

}  // namespace

bool ReadVector3(fileimage::CFileImageAnalyser& reader, math3d::S3D& out) {
  if (reader.GetRemaining() < 12)
    return false;
  out = ReadVector3Unchecked(reader);
  return true;
}

math3d::S3D ReadVector3Unchecked(fileimage::CFileImageAnalyser& reader) {
  math3d::S3D v;
  v.x = ReadFloatUnchecked(reader);
  v.y = ReadFloatUnchecked(reader);
  v.z = ReadFloatUnchecked(reader);
  return v;
}

bool ReadVector4(fileimage::CFileImageAnalyser& reader, math3d::SQuaternion& out) {
  if (reader.GetRemaining() < 16)
    return false;
  out.x = ReadFloatUnchecked(reader);
  out.y = ReadFloatUnchecked(reader);
  out.z = ReadFloatUnchecked(reader);
  out.w = ReadFloatUnchecked(reader);
  return true;
}

bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<int32_t>& values) {
  int32_t count = 0;
  // The product is taken in 64 bits so a huge count cannot wrap; a count of 3 needs 12 remaining
  // bytes.
  if (!reader.ReadInt32(count) || count < 0 || static_cast<uint64_t>(count) * 4 > reader.GetRemaining())
    return false;
  values.resize(static_cast<size_t>(count));
  return reader.ReadIntArray(values);
}

void WriteIntVector(fileimage::CFileImageMaker& writer, const std::vector<int32_t>& values) {
  // The same layout ReadIntVector expects: the count first, then each value.
  writer.WriteInt32(static_cast<int32_t>(values.size()));
  for (int32_t value : values)
    writer.WriteInt32(value);
}

void LerpColorKey(const float value[4], float factor, float out[4], const float next[4], int mode) {
  for (int i = 0; i < 4; ++i)
    out[i] = (mode == 1 || mode == 2) ? value[i] + (next[i] - value[i]) * factor : value[i];
}

}  // namespace sealengine
