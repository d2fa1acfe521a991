// The byte form of shape-step records shared by fuzz_shapesteps and its
// seed writer.  An input is a target byte (bit 0: the surface has no alpha
// map) and then records, each:
//   u8 kind selector (an index into kShapeKinds), u8 flags (bit 0: round ends,
//   bit 1: round corners), then little-endian i32s: DestRect[6], Color1[4],
//   Radius[2], LineWidth, RotationAngle, ArcAngles[2], then a u8 point count
//   (at most 32) and that many (x, y) i32 pairs.
// Decoding stops at the first record the bytes do not complete.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "parts/construction/shapesteps.h"

namespace shapestepsfuzz {

inline const std::vector<int>& ShapeKinds() {
  static const std::vector<int> kinds = [] {
    std::vector<int> v = {10, 18};
    for (int k = 30; k < 128; ++k)
      v.push_back(k);
    return v;
  }();
  return kinds;
}

struct SRecord {
  partsengine::SShapeStep step;
  std::vector<int32_t> points;
};

class CReader {
public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Byte(uint8_t& out) {
    if (m_at + 1 > m_size)
      return false;
    out = m_data[m_at++];
    return true;
  }
  bool Int(int32_t& out) {
    if (m_at + 4 > m_size)
      return false;
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
      v |= uint32_t{m_data[m_at + k]} << (8 * k);
    m_at += 4;
    std::memcpy(&out, &v, 4);
    return true;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// One record, or false when the bytes run out.
inline bool ReadRecord(CReader& in, SRecord& r) {
  uint8_t selector = 0, flags = 0, count = 0;
  if (!in.Byte(selector) || !in.Byte(flags))
    return false;
  partsengine::SShapeStep& s = r.step;
  s.Command = ShapeKinds()[selector % ShapeKinds().size()];
  s.Rounding[0] = (flags & 1) != 0;
  s.Rounding[1] = (flags & 2) != 0;
  for (int32_t* field : {&s.DestRect[0], &s.DestRect[1], &s.DestRect[2], &s.DestRect[3], &s.DestRect[4],
                         &s.DestRect[5], &s.Color1[0], &s.Color1[1], &s.Color1[2], &s.Color1[3], &s.Radius[0],
                         &s.Radius[1], &s.LineWidth, &s.RotationAngle, &s.ArcAngles[0], &s.ArcAngles[1]}) {
    if (!in.Int(*field))
      return false;
  }
  if (!in.Byte(count))
    return false;
  r.points.clear();
  for (int i = 0; i < (count % 33) * 2; ++i) {
    int32_t v = 0;
    if (!in.Int(v))
      return false;
    r.points.push_back(v);
  }
  return true;
}

// The writer's side.
inline void WriteRecord(std::vector<uint8_t>& out, const SRecord& r) {
  const partsengine::SShapeStep& s = r.step;
  uint8_t selector = 0;
  for (size_t i = 0; i < ShapeKinds().size(); ++i) {
    if (ShapeKinds()[i] == s.Command)
      selector = static_cast<uint8_t>(i);
  }
  out.push_back(selector);
  out.push_back(static_cast<uint8_t>((s.Rounding[0] ? 1 : 0) | (s.Rounding[1] ? 2 : 0)));
  auto put = [&out](int32_t v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    for (int k = 0; k < 4; ++k)
      out.push_back(static_cast<uint8_t>(u >> (8 * k)));
  };
  for (int32_t v : {s.DestRect[0], s.DestRect[1], s.DestRect[2], s.DestRect[3], s.DestRect[4], s.DestRect[5],
                    s.Color1[0], s.Color1[1], s.Color1[2], s.Color1[3], s.Radius[0], s.Radius[1], s.LineWidth,
                    s.RotationAngle, s.ArcAngles[0], s.ArcAngles[1]})
    put(v);
  out.push_back(static_cast<uint8_t>(r.points.size() / 2));
  for (int32_t v : r.points)
    put(v);
}

}  // namespace shapestepsfuzz
