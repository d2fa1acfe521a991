// The input of the APEG picture fuzz target and the writer of its seeds.
//
// Input: width - 1 (1 byte), height - 1 (1 byte), a matrix byte, then
// pictures, each a kind byte (0 I, 1 P, 2 B, taken modulo 3), a 16-bit
// little-endian payload length and the payload (cut at the end of the
// input).  The target decodes the pictures in order into a pool of frame
// buffers, taking a frame that is no reference each time, as the player does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "movie/apegheader.h"
#include "movie/framebuffer.h"
#include "movie/picturedecoder.h"

namespace apegfuzz {

enum EKind : uint8_t { kIntra = 0, kPredicted = 1, kBidirectional = 2 };

inline void AppendPicture(std::vector<uint8_t>& input, EKind kind, const std::vector<uint8_t>& payload) {
  const size_t length = payload.size() < 0xFFFF ? payload.size() : 0xFFFF;
  input.push_back(kind);
  input.push_back(uint8_t(length));
  input.push_back(uint8_t(length >> 8));
  input.insert(input.end(), payload.begin(), payload.begin() + std::ptrdiff_t(length));
}

// Weights from one byte: the default-like ramp scaled, never 0 for byte 0.
inline std::array<uint8_t, 64> Matrix(uint8_t seed, bool intra) {
  std::array<uint8_t, 64> matrix{};
  for (size_t i = 0; i < 64; ++i)
    matrix[i] = uint8_t((intra ? 8 + (i / 8 + i % 8) * 5 : 16) + seed * i);
  return matrix;
}

inline void DecodePictures(const uint8_t* data, size_t size) {
  if (size < 3)
    return;
  apeg::CApegHeader header;
  header.width = uint32_t(data[0]) + 1;
  header.height = uint32_t(data[1]) + 1;
  header.intraMatrix = Matrix(data[2], true);
  header.nonIntraMatrix = Matrix(data[2], false);
  apeg::CPictureDecoder decoder(&header);
  decoder.Reset();
  std::array<apeg::CFrameBuffer, 4> frames;
  size_t offset = 3;
  while (offset + 3 <= size) {
    const uint8_t kind = data[offset] % 3;
    size_t length = size_t(data[offset + 1]) | size_t(data[offset + 2]) << 8;
    offset += 3;
    if (length > size - offset)
      length = size - offset;
    apeg::CFrameBuffer* frame = nullptr;
    for (apeg::CFrameBuffer& candidate : frames)
      if (!candidate.IsReference())
        frame = &candidate;
    if (!frame)
      __builtin_trap();  // the decoder holds at most two references
    frame->Reset(header.width, header.height);
    uint32_t time = 0;
    const uint8_t* payload = data + offset;
    if (kind == kIntra)
      decoder.DecodeIntraPicture(*frame, time, payload, length);
    else if (kind == kPredicted)
      decoder.DecodePredictedPicture(*frame, time, payload, length);
    else
      decoder.DecodeBidirectionalPicture(*frame, time, payload, length);
    offset += length;
  }
}

}  // namespace apegfuzz
