// Small binary reading helpers of the 3D files and saved records.  A 32-bit
// value is four little-endian bytes copied bit for bit, so the same reads
// serve floats and integers.
#pragma once

#include <cstdint>
#include <vector>

#include "base/math3d.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace sealengine {

// Three values; false, reading nothing, when fewer than 12 bytes remain.
bool ReadVector3(fileimage::CFileImageAnalyser& reader, math3d::S3D& out);
// For callers that checked a larger block themselves.  Never reads past the
// end: missing bytes read as 0.
math3d::S3D ReadVector3Unchecked(fileimage::CFileImageAnalyser& reader);
// Four values x, y, z, w; false, reading nothing, when fewer than 16 remain.
bool ReadVector4(fileimage::CFileImageAnalyser& reader, math3d::SQuaternion& out);
// A count, then that many 32-bit values.  False when the count or its
// values are missing (a count read stays read) or the count is negative;
// nothing is reserved before the values are known to be there.
bool ReadIntVector(fileimage::CFileImageAnalyser& reader, std::vector<int32_t>& values);
void WriteIntVector(fileimage::CFileImageMaker& writer, const std::vector<int32_t>& values);

// Four-float key interpolation: modes 1 and 2 move from value toward next
// by the factor; any other mode holds the value.
void LerpColorKey(const float value[4], float factor, float out[4], const float next[4], int mode);

}  // namespace sealengine
