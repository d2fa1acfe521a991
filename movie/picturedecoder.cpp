// Pictures: headers, the macroblock loops and the reference pictures.
#include "movie/picturedecoder.h"

#include <algorithm>

#include "movie/apegcodes.h"
#include "movie/apegheader.h"
#include "movie/bitreader.h"
#include "movie/framebuffer.h"

namespace apeg {

namespace {

// One direction's vector header.
struct SVectorHeader {
  bool fullPel = false;
  // Handed to ReadMotionComponent as that direction's R.
  uint32_t r = 0;
};

SVectorHeader ReadVectorHeader(CBitReader& reader) {
  SVectorHeader header;
  header.fullPel = reader.ReadBits(1) != 0;
  header.r = reader.ReadBits(3);
  return header;
}

// A vector component in half-pel units.
int32_t HalfPel(int32_t value, const SVectorHeader& header) { return header.fullPel ? value * 2 : value; }

// The last macroblock a skip run after macroblock i reaches, kept inside the picture.
uint32_t SkipRunEnd(uint32_t i, uint32_t skipCount, uint32_t count) {
  // The 64-bit sum keeps a huge skip count from wrapping: i 10, skip 5, count 12 gives 11. Callers
  // only reach this with count above 0, since Accepts requires it.
  return uint32_t(std::min<uint64_t>(uint64_t(i) + skipCount, count - 1));
}

}  // namespace

CPictureDecoder::CPictureDecoder(const CApegHeader* header) : m_header(header), m_macroBlocks(header) {}

CPictureDecoder::~CPictureDecoder() = default;

void CPictureDecoder::Reset() {
  m_columns = m_rows = m_count = 0;
  // A width of 720 gives 45 columns; a height of 100 gives 7 rows, since (100 + 15) / 16 = 7.
  if (m_header && m_header->width <= kMaxPictureSide && m_header->height <= kMaxPictureSide) {
    m_columns = (m_header->width + 15) / 16;
    m_rows = (m_header->height + 15) / 16;
    m_count = m_columns * m_rows;
  }
  DropReferences();
}

void CPictureDecoder::DropReferences() {
  if (m_forward)
    m_forward->SetReference(false);
  if (m_backward)
    m_backward->SetReference(false);
  m_forward = m_backward = nullptr;
}

bool CPictureDecoder::Accepts(const CFrameBuffer& frame) const {
  // Decoding into a reference would overwrite the pixels being predicted from, so such a frame is
  // refused.
  return m_count > 0 && frame.GetWidth() == m_columns * 16 && frame.GetHeight() == m_rows * 16 && &frame != m_forward &&
         &frame != m_backward;
}

void CPictureDecoder::ShiftReferences() {
  // After a failed P picture F and B are one frame; it keeps its mark.
  if (m_forward && m_forward != m_backward)
    m_forward->SetReference(false);
  m_forward = m_backward;
  if (m_forward)
    m_forward->SetSettled(true);
}

bool CPictureDecoder::DecodeIntraPicture(CFrameBuffer& frame, uint32_t& time, const uint8_t* data, size_t size) {
  if (!Accepts(frame))
    return false;
  CBitReader reader(data, data + size);
  // The time is written out even when a later macroblock fails.
  time = reader.ReadAlignedU32();
  m_macroBlocks.StartPicture();
  for (uint32_t i = 0; i < m_count; ++i) {
    if (!m_macroBlocks.ReadIntra(reader))
      return false;
    frame.StoreMacroBlock(i, m_macroBlocks.GetBlocks());
  }
  // References change only after every macroblock succeeded; a failure leaves the frame partly
  // written and the references as they were.
  ShiftReferences();
  frame.SetReference(true);
  m_backward = &frame;
  return true;
}

bool CPictureDecoder::DecodePredictedPicture(CFrameBuffer& frame, uint32_t& time, const uint8_t* data, size_t size) {
  if (!m_backward || !Accepts(frame))
    return false;
  CBitReader reader(data, data + size);
  time = reader.ReadAlignedU32();
  const SVectorHeader forward = ReadVectorHeader(reader);
  ReadVectorHeader(reader);  // the backward header means nothing here
  // Shifting before the loop means a failure below leaves F and B the same frame.
  ShiftReferences();
  const CFrameBuffer& reference = *m_forward;
  CMacroBlockDecoder& mb = m_macroBlocks;
  mb.StartPicture();
  for (uint32_t i = 0; i < m_count; ++i) {
    if (!mb.ReadPredicted(reader, forward.r))
      return false;
    frame.StoreMacroBlock(i, mb.GetBlocks());
    // Intra macroblocks keep their stored samples; others get the prediction from F on top of
    // their blocks.
    if (!(mb.GetType() & kIntraFlag))
      frame.Predict(i, reference, HalfPel(mb.GetForwardX(), forward), HalfPel(mb.GetForwardY(), forward));
    if (mb.GetSkipCount() == 0)
      continue;
    mb.ResetDCPredictors();
    mb.ResetVectorPredictors();
    const uint32_t end = SkipRunEnd(i, mb.GetSkipCount(), m_count);
    // Skipped P macroblocks copy the reference at the same position.
    for (uint32_t j = i + 1; j <= end; ++j)
      frame.CopySkippedMacroBlock(j, reference);
    // The for's ++i then moves past the run.
    i = end;
  }
  frame.SetReference(true);
  m_backward = &frame;
  return true;
}

bool CPictureDecoder::DecodeBidirectionalPicture(CFrameBuffer& frame, uint32_t& time, const uint8_t* data,
                                                 size_t size) {
  if (!m_backward || !Accepts(frame))
    return false;
  CBitReader reader(data, data + size);
  time = reader.ReadAlignedU32();
  const SVectorHeader forward = ReadVectorHeader(reader);
  const SVectorHeader backward = ReadVectorHeader(reader);
  // A corrupt stream can bring a B picture before two references exist.
  const CFrameBuffer& past = m_forward ? *m_forward : *m_backward;
  const CFrameBuffer& future = *m_backward;
  CMacroBlockDecoder& mb = m_macroBlocks;

  // Adds macroblock i's prediction by the current type and vector predictors.
  auto predict = [&](uint32_t i) {
    const uint32_t type = mb.GetType();
    if (type & kIntraFlag)
      return;
    const int32_t fx = HalfPel(mb.GetForwardX(), forward), fy = HalfPel(mb.GetForwardY(), forward);
    const int32_t bx = HalfPel(mb.GetBackwardX(), backward), by = HalfPel(mb.GetBackwardY(), backward);
    if ((type & kForwardFlag) && (type & kBackwardFlag))
      frame.PredictBidirectional(i, past, fx, fy, future, bx, by);
    else if (type & kBackwardFlag)
      frame.Predict(i, future, bx, by);
    else
      frame.Predict(i, past, fx, fy);
  };

  mb.StartPicture();
  for (uint32_t i = 0; i < m_count; ++i) {
    if (!mb.ReadBidirectional(reader, forward.r, backward.r))
      return false;
    frame.StoreMacroBlock(i, mb.GetBlocks());
    predict(i);
    if (mb.GetSkipCount() == 0)
      continue;
    mb.ResetDCPredictors();
    mb.ClearBlocks();
    // With count 20, i 15 and skip 4, the sum is 20, so the skipped macroblocks are predicted with
    // zero vectors; shorter runs reuse the coded macroblock's vectors and type.
    if (uint64_t(i) + mb.GetSkipCount() + 1 >= m_count)
      mb.ResetVectorPredictors();
    const uint32_t end = SkipRunEnd(i, mb.GetSkipCount(), m_count);
    for (uint32_t j = i + 1; j <= end; ++j) {
      // The blocks were just cleared, so each skipped macroblock is its prediction alone.
      frame.StoreMacroBlock(j, mb.GetBlocks());
      predict(j);
    }
    i = end;
  }
  // B pictures never become references, so m_forward and m_backward stay as they were.
  frame.SetSettled(true);
  return true;
}

}  // namespace apeg
