/*
 * Fills, writes and reads the flat record of light values, and draws the wire guides that debug
 * views add to a line list. Defaults come from a table of raw 32-bit patterns turned into floats.
 * The writer emits the tag, the version and each value's bits, and the reader resets to the
 * defaults before checking tag, version and length. The guide drawers share two helpers: one
 * places a local point by a matrix and a centre, the other appends one coloured segment. The arrow
 * builds its head with the cone drawer.
 */
#include "scene3d/resources/lightparam.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "base/fileimage.h"

namespace sealengine {

namespace {

// The defaults as exact 32-bit patterns: the floats nearest to 0.22, 0.3,
// 0.1, 0.2, 0.01, 1.2, 0.5, 0.25, 1.25, 0.05 and 140.
constexpr uint32_t kDefaults[litp::kValueCount] = {
    0x3F800000, 0x3F800000,                                                  // tone values 0 and 1: 1.0
    0x3E6147AE, 0x3E99999A, 0x3DCCCCCD, 0x3E4CCCCD, 0x3C23D70A, 0x3E99999A,  // tone curve A to F
    0xBF800000, 0xBF800000, 0x3F800000,                                      // light direction (-1, -1, 1)
    0x3F99999A, 0x3F99999A, 0x3F99999A,                                      // light colour 1.2
    0x3F000000, 0x3F000000, 0x3F000000,                                      // ambient colour 0.5
    0x3E99999A, 0x3E99999A, 0x3E99999A,                                      // third light colour 0.3
    0x3E800000, 0x3FA00000, 0x3D4CCCCD, 0x430C0000,                          // Rayleigh, Mie, g, distance 140
    0xBF800000, 0xBF800000, 0x3F800000,                                      // sun direction (-1, -1, 1)
    0x3F800000, 0x3F800000, 0x3F800000,                                      // sun colour 1.0
    0x3F000000, 0x3F000000, 0x3F000000,                                      // second colour 0.5
    0, 0, 0, 0, 0, 0, 0, 0,                                                  // spare
};

// The matrix acts first and the centre is added afterwards, so the centre is never transformed.
math3d::S3D Transformed(const math3d::S3D& local, const math3d::SMatrix& matrix, const math3d::S3D& centre) {
  math3d::S3D out;
  math3d::TransformCoord(local, matrix, out);
  return {out.x + centre.x, out.y + centre.y, out.z + centre.z};
}

// Returns p + d * k; with a unit d, k is the distance along d.
math3d::S3D AddScaled(const math3d::S3D& p, const math3d::S3D& d, float k) {
  return {p.x + d.x * k, p.y + d.y * k, p.z + d.z * k};
}

void AddSegment(CLineSegmentList& lines, const math3d::S3D& a, const math3d::S3D& b, uint32_t color) {
  lines.push_back({{a, color}, {b, color}});
}

}  // namespace

void SLightParam::SetDefault() {
  // bit_cast reproduces each table pattern exactly instead of relying on decimal literals.
  for (int i = 0; i < litp::kValueCount; ++i)
    values[i] = std::bit_cast<float>(kDefaults[i]);
}

void SLightParam::Write(fileimage::CFileImageMaker& writer) const {
  // sizeof kTag is 4 because the array has no terminating zero, so exactly four tag bytes are
  // written.
  writer.WriteBytes(litp::kTag, sizeof litp::kTag);
  writer.WriteInt32(litp::kVersion);
  // Writing the bits as int32 keeps every value exact, whatever it holds.
  for (float value : values)
    writer.WriteInt32(std::bit_cast<int32_t>(value));
}

bool SLightParam::Read(fileimage::CFileImageAnalyser& reader) {
  // The defaults are set before any check, so every failure leaves a complete default record.
  SetDefault();
  std::string tag;
  int32_t version = 0;
  // The tag is compared as four raw bytes, since kTag has no terminator to build a string from.
  if (!reader.ReadFixedString(tag, 4) || tag != std::string(litp::kTag, 4) || !reader.ReadInt32(version) ||
      version != litp::kVersion)
    return false;
  // Checking the remaining length up front means a short record fails before any value is
  // overwritten; sizeof values is 41 x 4 = 164.
  if (reader.GetRemaining() < sizeof values)
    return false;
  for (float& value : values)
    reader.ReadFloat(value);
  return true;
}

void DrawGuideCone(CLineSegmentList& lines, float radius, float height, const math3d::S3D& centre,
                   const math3d::SColorF& color, const math3d::SMatrix& matrix) {
  constexpr int kRing = 20;
  math3d::S3D ring[kRing];
  for (int k = 0; k < kRing; ++k) {
    // Point k sits at angle k x 0.31415927 radians in the local x-z plane, so point 19 is the last
    // one on the ring.
    const float angle = static_cast<float>(k) * 0.31415927f;
    ring[k] = Transformed({std::cos(angle) * radius, 0.0f, std::sin(angle) * radius}, matrix, centre);
  }
  const math3d::S3D apex = Transformed({0.0f, height, 0.0f}, matrix, centre);
  const uint32_t packed = math3d::PackColorARGB(color);
  // The modulo joins point 19 back to point 0 and closes the ring.
  for (int k = 0; k < kRing; ++k)
    AddSegment(lines, ring[k], ring[(k + 1) % kRing], packed);
  for (int k = 0; k < kRing; ++k)
    AddSegment(lines, apex, ring[k], packed);
}

void DrawGuideArrow(CLineSegmentList& lines, const math3d::S3D& origin, const math3d::SQuaternion& rotation) {
  math3d::SMatrix m;
  math3d::QuaternionToMatrix(rotation, m);
  // The shaft runs from the origin to the tip, 0.75 along the rotated y axis, and the cone then
  // rises 0.25 beyond the tip.
  const math3d::S3D tip = Transformed({0.0f, 0.75f, 0.0f}, m, origin);
  const math3d::SColorF magenta{1.0f, 0.0f, 1.0f, 1.0f};
  // The same rotation matrix orients the cone, so its axis continues the shaft.
  DrawGuideCone(lines, 0.125f, 0.25f, tip, magenta, m);
  AddSegment(lines, origin, tip, math3d::PackColorARGB(magenta));
}

void DrawGuideFlatArrow(CLineSegmentList& lines, const math3d::S3D& origin, const math3d::S3D& direction,
                        const math3d::S3D& viewDirection) {
  // The cross product of the direction and the view direction is perpendicular to both, so the
  // head's barbs spread across the screen.
  const math3d::S3D cross = {direction.y * viewDirection.z - direction.z * viewDirection.y,
                             direction.z * viewDirection.x - direction.x * viewDirection.z,
                             direction.x * viewDirection.y - direction.y * viewDirection.x};
  math3d::S3D side;
  math3d::Normalize(cross, side);
  const math3d::S3D end = AddScaled(origin, direction, 0.4f);
  // The barbs start 0.08 back from the end (0.4 - 0.32) and reach 0.05 to each side.
  const math3d::S3D headBase = AddScaled(origin, direction, 0.32f);
  const uint32_t red = math3d::PackColorARGB({1.0f, 0.0f, 0.0f, 1.0f});
  AddSegment(lines, origin, end, red);
  AddSegment(lines, end, AddScaled(headBase, side, 0.05f), red);
  AddSegment(lines, end, AddScaled(headBase, side, -0.05f), red);
}

}  // namespace sealengine
