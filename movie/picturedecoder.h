// The picture layer of APEG: one picture chunk's payload into a frame
// buffer, and the two reference pictures that P and B pictures predict from.
//
// Payload: the presentation time (4 bytes, little-endian), written to the
// caller's out-argument as soon as it is read; P and B pictures then carry
// a forward and a backward vector header of 4 bits each (a full-pel flag and
// R, the residual bits of the motion codes; P pictures ignore the backward
// one); then the macroblocks in raster order.
//
// References: F (forward, the older) and B (backward, the newest I or P
// picture).
//   I picture: decoded whole; then F loses its reference mark, F := B and is
//     marked settled, the frame becomes a reference and B := frame.  A
//     failing macroblock fails the picture and changes no reference.
//   P picture: fails at once without B (the time is not read).  Before
//     decoding F is dropped, F := B and marked settled; prediction uses F;
//     at the end the frame becomes a reference and B := frame.
//   B picture: fails at once without B; predicts forward from F and backward
//     from B, and is marked settled once decoded whole.  Without F (only in
//     a corrupt stream) forward prediction uses B.
// So in normal decoding the newest I or P picture is the one decoded frame
// not settled until the next I or P picture arrives.
//
// Corrupt streams: a skip run past the last macroblock ends the picture
// there; a frame of another size than the header's fails the picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "movie/macroblockdecoder.h"

namespace apeg {

class CApegHeader;
class CBitReader;
class CFrameBuffer;

// Pictures larger than this in either direction are refused.
inline constexpr uint32_t kMaxPictureSide = 4096;

class CPictureDecoder {
public:
  explicit CPictureDecoder(const CApegHeader* header);
  virtual ~CPictureDecoder();
  CPictureDecoder(const CPictureDecoder&) = delete;
  CPictureDecoder& operator=(const CPictureDecoder&) = delete;

  // Takes the macroblock counts from the header and drops both references.
  // A size beyond kMaxPictureSide leaves no macroblocks: every picture fails.
  void Reset();
  // Both references lose their mark and are forgotten.
  void DropReferences();

  bool DecodeIntraPicture(CFrameBuffer& frame, uint32_t& time, const uint8_t* data, size_t size);
  bool DecodePredictedPicture(CFrameBuffer& frame, uint32_t& time, const uint8_t* data, size_t size);
  bool DecodeBidirectionalPicture(CFrameBuffer& frame, uint32_t& time, const uint8_t* data, size_t size);

  CFrameBuffer* GetForwardReference() const { return m_forward; }
  CFrameBuffer* GetBackwardReference() const { return m_backward; }
  uint32_t GetMacroBlockCount() const { return m_count; }

private:
  // The frame fits the header's size and is not one of the references.
  bool Accepts(const CFrameBuffer& frame) const;
  // The newest I or P picture becomes B; the one before it F, settled.
  void ShiftReferences();

  const CApegHeader* m_header;
  uint32_t m_columns = 0;
  uint32_t m_rows = 0;
  uint32_t m_count = 0;
  CFrameBuffer* m_forward = nullptr;
  CFrameBuffer* m_backward = nullptr;
  CMacroBlockDecoder m_macroBlocks;
};

}  // namespace apeg
