// Frame buffers: planes, storing macroblocks and motion compensation.
//
// The prediction routines are one template per kind of sub-pel position
// (0 full, 1 horizontal half, 2 vertical half, 3 both) and per block size
// (16 for luma, 8 for chroma), picked once per macroblock from a table, so
// no sample tests its kind.  A reference area that lies inside its plane is
// read in place; one that reaches outside is first gathered into a small
// block with every coordinate clamped to the plane.
#include "movie/framebuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace apeg {

namespace {

// The top-left sample of a reference area and its row stride.
struct SArea {
  const int16_t* samples;
  int32_t stride;
};

// Space for the largest gathered area: 17 x 17 samples.
struct SGather {
  int16_t samples[17 * 17];
};

// The n x n area at (x, y) of a plane, plus the extra column and row that
// the half-pel kinds read.
SArea Fetch(const int16_t* plane, int32_t planeWidth, int32_t planeHeight, int32_t x, int32_t y, int32_t n,
            uint32_t kind, SGather& gather) {
  const int32_t width = n + int32_t(kind & 1);
  const int32_t height = n + int32_t(kind >> 1);
  if (x >= 0 && y >= 0 && x + width <= planeWidth && y + height <= planeHeight)
    return {plane + size_t(y) * size_t(planeWidth) + size_t(x), planeWidth};
  for (int32_t row = 0; row < height; ++row) {
    const int32_t sy = std::clamp(y + row, 0, planeHeight - 1);
    const int16_t* line = plane + size_t(sy) * size_t(planeWidth);
    for (int32_t column = 0; column < width; ++column)
      gather.samples[row * 17 + column] = line[std::clamp(x + column, 0, planeWidth - 1)];
  }
  return {gather.samples, 17};
}

#if defined(__SSE2__)
// Eight samples at a time in two vectors of four 32-bit lanes: a sample of
// kind K sums its neighbours in 32 bits and divides truncating toward zero,
// and a prediction adds to its target wrapping at 16 bits.  Every result
// lies within 16 bits (an average of 16-bit samples), so packing back does
// not saturate.
struct SWide {
  __m128i lo;
  __m128i hi;
};

// Sign-extends by interleaving with the sign words, so that every lane of
// both operands is used: an interleave whose low halves a shift drops lets
// the compiler leave one operand undefined, which ties each row's first
// instruction to whatever the register last held (the previous row's work).
inline SWide Widen(const int16_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i sign = _mm_srai_epi16(v, 15);
  return {_mm_unpacklo_epi16(v, sign), _mm_unpackhi_epi16(v, sign)};
}

inline SWide Add(SWide a, SWide b) { return {_mm_add_epi32(a.lo, b.lo), _mm_add_epi32(a.hi, b.hi)}; }

inline SWide AddConstant(SWide a, int32_t c) {
  const __m128i v = _mm_set1_epi32(c);
  return {_mm_add_epi32(a.lo, v), _mm_add_epi32(a.hi, v)};
}

// v / 2^k, truncated toward zero.
template <int K>
inline __m128i DividePow2(__m128i v) {
  return _mm_srai_epi32(_mm_add_epi32(v, _mm_srli_epi32(_mm_srai_epi32(v, 31), 32 - K)), K);
}

template <int K>
inline SWide DividePow2(SWide a) {
  return {DividePow2<K>(a.lo), DividePow2<K>(a.hi)};
}

template <uint32_t K>
inline SWide SampleEight(const int16_t* s, int32_t stride) {
  if constexpr (K == 0)
    return Widen(s);
  else if constexpr (K == 1)
    return DividePow2<1>(AddConstant(Add(Widen(s), Widen(s + 1)), 1));
  else if constexpr (K == 2)
    return DividePow2<1>(AddConstant(Add(Widen(s), Widen(s + stride)), 1));
  else
    return DividePow2<2>(AddConstant(Add(Add(Widen(s), Widen(s + 1)), Add(Widen(s + stride), Widen(s + stride + 1))), 2));
}

inline __m128i Pack(SWide v) { return _mm_packs_epi32(v.lo, v.hi); }

// Adds eight packed predictions to the target's samples, wrapping.
inline void AddEight(int16_t* t, __m128i prediction) {
  __m128i* const at = reinterpret_cast<__m128i*>(t);
  _mm_storeu_si128(at, _mm_add_epi16(_mm_loadu_si128(at), prediction));
}
#else
// One sample of kind K at column i; sums in 32 bits, divisions truncated
// toward zero.
template <uint32_t K>
inline int32_t Sample(const int16_t* s, int32_t stride, int32_t i) {
  if constexpr (K == 0)
    return s[i];
  else if constexpr (K == 1)
    return (s[i] + s[i + 1] + 1) / 2;
  else if constexpr (K == 2)
    return (s[i] + s[i + stride] + 1) / 2;
  else
    return (s[i] + s[i + 1] + s[i + stride] + s[i + stride + 1] + 2) / 4;
}

inline int16_t AddWrapped(int16_t sample, int32_t prediction) {
  return int16_t(uint16_t(uint16_t(sample) + uint16_t(prediction)));
}
#endif

using SingleRoutine = void (*)(int16_t* target, int32_t stride, SArea area);
using BothRoutine = void (*)(int16_t* target, int32_t stride, SArea forward, SArea backward);

// Each row's prediction is formed in a local row first: the target and the
// reference are different frames, but the compiler cannot know that, and a
// read-modify-write of the target between the reference reads would keep it
// from using vector instructions.
template <int32_t N, uint32_t K>
void AddSingle(int16_t* target, int32_t stride, SArea area) {
#if defined(__SSE2__)
  for (int32_t row = 0; row < N; ++row) {
    const int16_t* s = area.samples + row * area.stride;
    int16_t* t = target + row * stride;
    // The row's reads before its writes: a write to the target might be to
    // the reference as far as the compiler knows.
    __m128i prediction[N / 8];
    for (int32_t i = 0; i < N / 8; ++i)
      prediction[i] = Pack(SampleEight<K>(s + 8 * i, area.stride));
    for (int32_t i = 0; i < N / 8; ++i)
      AddEight(t + 8 * i, prediction[i]);
  }
#else
  for (int32_t row = 0; row < N; ++row) {
    const int16_t* s = area.samples + row * area.stride;
    int16_t prediction[N];
    for (int32_t i = 0; i < N; ++i)
      prediction[i] = int16_t(Sample<K>(s, area.stride, i));
    int16_t* t = target + row * stride;
    for (int32_t i = 0; i < N; ++i)
      t[i] = AddWrapped(t[i], prediction[i]);
  }
#endif
}

template <int32_t N, uint32_t KF, uint32_t KB>
void AddBoth(int16_t* target, int32_t stride, SArea forward, SArea backward) {
#if defined(__SSE2__)
  for (int32_t row = 0; row < N; ++row) {
    const int16_t* f = forward.samples + row * forward.stride;
    const int16_t* b = backward.samples + row * backward.stride;
    int16_t* t = target + row * stride;
    __m128i prediction[N / 8];
    for (int32_t i = 0; i < N / 8; ++i) {
      const SWide sum = Add(SampleEight<KF>(f + 8 * i, forward.stride), SampleEight<KB>(b + 8 * i, backward.stride));
      prediction[i] = Pack(DividePow2<1>(AddConstant(sum, 1)));
    }
    for (int32_t i = 0; i < N / 8; ++i)
      AddEight(t + 8 * i, prediction[i]);
  }
#else
  for (int32_t row = 0; row < N; ++row) {
    const int16_t* f = forward.samples + row * forward.stride;
    const int16_t* b = backward.samples + row * backward.stride;
    int16_t prediction[N];
    for (int32_t i = 0; i < N; ++i)
      prediction[i] = int16_t((Sample<KF>(f, forward.stride, i) + Sample<KB>(b, backward.stride, i) + 1) / 2);
    int16_t* t = target + row * stride;
    for (int32_t i = 0; i < N; ++i)
      t[i] = AddWrapped(t[i], prediction[i]);
  }
#endif
}

template <int32_t N>
constexpr SingleRoutine kSingle[4] = {&AddSingle<N, 0>, &AddSingle<N, 1>, &AddSingle<N, 2>, &AddSingle<N, 3>};

template <int32_t N, uint32_t KF>
constexpr BothRoutine kBothRow[4] = {&AddBoth<N, KF, 0>, &AddBoth<N, KF, 1>, &AddBoth<N, KF, 2>, &AddBoth<N, KF, 3>};

// Index 4 * forward kind + backward kind.
template <int32_t N>
constexpr const BothRoutine* kBoth[4] = {kBothRow<N, 0>, kBothRow<N, 1>, kBothRow<N, 2>, kBothRow<N, 3>};

// A vector's integer displacement and sub-pel kind on one plane.
struct SDisplacement {
  int32_t dx;
  int32_t dy;
  uint32_t kind;
};

SDisplacement LumaDisplacement(int32_t vx, int32_t vy) {
  return {vx >> 1, vy >> 1, uint32_t(vx & 1) | uint32_t(vy & 1) << 1};
}

SDisplacement ChromaDisplacement(int32_t vx, int32_t vy) { return LumaDisplacement(vx / 2, vy / 2); }

size_t RoundUp(size_t bytes, size_t step) { return (bytes + step - 1) / step * step; }

bool SameSize(const CFrameBuffer& a, const CFrameBuffer& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight();
}

}  // namespace

void CFrameBuffer::SBlockRelease::operator()(std::byte* block) const {
  ::operator delete[](block, std::align_val_t{kPlaneAlignment});
}

void CFrameBuffer::Reset(uint32_t width, uint32_t height) {
  m_width = (width + 15) & ~15u;
  m_height = (height + 15) & ~15u;
  const size_t lumaBytes = size_t(m_width) * m_height * sizeof(int16_t);
  const size_t lumaSpan = RoundUp(lumaBytes, kPlaneAlignment);
  const size_t chromaSpan = RoundUp(lumaBytes / 4, kPlaneAlignment);
  const size_t bytes = lumaSpan + 2 * chromaSpan;
  if (bytes > m_blockBytes) {
    m_block.reset();
    m_blockBytes = 0;
    m_block.reset(static_cast<std::byte*>(::operator new[](bytes, std::align_val_t{kPlaneAlignment})));
    m_blockBytes = bytes;
  }
  if (bytes == 0) {
    m_luma = m_cb = m_cr = nullptr;
  } else {
    std::memset(m_block.get(), 0, bytes);
    m_luma = reinterpret_cast<int16_t*>(m_block.get());
    m_cb = reinterpret_cast<int16_t*>(m_block.get() + lumaSpan);
    m_cr = reinterpret_cast<int16_t*>(m_block.get() + lumaSpan + chromaSpan);
  }
  SetSettled(false);
  SetReference(false);
}

void CFrameBuffer::StoreMacroBlock(uint32_t index, const int16_t (*blocks)[64]) {
  const uint32_t columns = GetColumns();
  if (columns == 0 || index >= columns * (m_height / 16))
    return;
  const size_t x = size_t(index % columns) * 16;
  const size_t y = size_t(index / columns) * 16;
  const size_t half = m_width / 2;
  for (size_t row = 0; row < 8; ++row) {
    int16_t* top = m_luma + (y + row) * m_width + x;
    int16_t* bottom = top + 8 * size_t(m_width);
    std::memcpy(top, blocks[0] + row * 8, 16);
    std::memcpy(top + 8, blocks[1] + row * 8, 16);
    std::memcpy(bottom, blocks[2] + row * 8, 16);
    std::memcpy(bottom + 8, blocks[3] + row * 8, 16);
    std::memcpy(m_cb + (y / 2 + row) * half + x / 2, blocks[4] + row * 8, 16);
    std::memcpy(m_cr + (y / 2 + row) * half + x / 2, blocks[5] + row * 8, 16);
  }
}

void CFrameBuffer::Predict(uint32_t index, const CFrameBuffer& reference, int32_t vx, int32_t vy) {
  const uint32_t columns = GetColumns();
  if (!SameSize(*this, reference) || columns == 0 || index >= columns * (m_height / 16))
    return;
  const int32_t x = int32_t(index % columns) * 16;
  const int32_t y = int32_t(index / columns) * 16;
  const int32_t w = int32_t(m_width), h = int32_t(m_height);
  SGather gather;

  const SDisplacement luma = LumaDisplacement(vx, vy);
  const SArea lumaArea = Fetch(reference.Luma(), w, h, x + luma.dx, y + luma.dy, 16, luma.kind, gather);
  kSingle<16>[luma.kind](m_luma + size_t(y) * w + x, w, lumaArea);

  const SDisplacement chroma = ChromaDisplacement(vx, vy);
  const size_t at = size_t(y / 2) * (w / 2) + x / 2;
  const int32_t cx = x / 2 + chroma.dx, cy = y / 2 + chroma.dy;
  const SArea cbArea = Fetch(reference.Cb(), w / 2, h / 2, cx, cy, 8, chroma.kind, gather);
  kSingle<8>[chroma.kind](m_cb + at, w / 2, cbArea);
  const SArea crArea = Fetch(reference.Cr(), w / 2, h / 2, cx, cy, 8, chroma.kind, gather);
  kSingle<8>[chroma.kind](m_cr + at, w / 2, crArea);
}

void CFrameBuffer::PredictBidirectional(uint32_t index, const CFrameBuffer& forward, int32_t fx, int32_t fy,
                                        const CFrameBuffer& backward, int32_t bx, int32_t by) {
  const uint32_t columns = GetColumns();
  if (!SameSize(*this, forward) || !SameSize(*this, backward) || columns == 0 || index >= columns * (m_height / 16))
    return;
  const int32_t x = int32_t(index % columns) * 16;
  const int32_t y = int32_t(index / columns) * 16;
  const int32_t w = int32_t(m_width), h = int32_t(m_height);
  SGather gatherForward, gatherBackward;

  const SDisplacement lf = LumaDisplacement(fx, fy);
  const SDisplacement lb = LumaDisplacement(bx, by);
  const SArea lumaForward = Fetch(forward.Luma(), w, h, x + lf.dx, y + lf.dy, 16, lf.kind, gatherForward);
  const SArea lumaBackward = Fetch(backward.Luma(), w, h, x + lb.dx, y + lb.dy, 16, lb.kind, gatherBackward);
  kBoth<16>[lf.kind][lb.kind](m_luma + size_t(y) * w + x, w, lumaForward, lumaBackward);

  const SDisplacement cf = ChromaDisplacement(fx, fy);
  const SDisplacement cb = ChromaDisplacement(bx, by);
  const size_t at = size_t(y / 2) * (w / 2) + x / 2;
  const BothRoutine chroma = kBoth<8>[cf.kind][cb.kind];
  const int32_t fcx = x / 2 + cf.dx, fcy = y / 2 + cf.dy, bcx = x / 2 + cb.dx, bcy = y / 2 + cb.dy;
  chroma(m_cb + at, w / 2, Fetch(forward.Cb(), w / 2, h / 2, fcx, fcy, 8, cf.kind, gatherForward),
         Fetch(backward.Cb(), w / 2, h / 2, bcx, bcy, 8, cb.kind, gatherBackward));
  chroma(m_cr + at, w / 2, Fetch(forward.Cr(), w / 2, h / 2, fcx, fcy, 8, cf.kind, gatherForward),
         Fetch(backward.Cr(), w / 2, h / 2, bcx, bcy, 8, cb.kind, gatherBackward));
}

void CFrameBuffer::CopySkippedMacroBlock(uint32_t index, const CFrameBuffer& reference) {
  const uint32_t columns = GetColumns();
  if (!SameSize(*this, reference) || columns == 0 || index >= columns * (m_height / 16))
    return;
  const size_t x = size_t(index % columns) * 16;
  const size_t y = size_t(index / columns) * 16;
  const size_t half = m_width / 2;
  for (size_t row = 0; row < 16; ++row) {
    const size_t at = (y + row) * m_width + x;
    std::memcpy(m_luma + at, reference.Luma() + at, 32);
  }
  for (size_t row = 0; row < 8; ++row) {
    const size_t at = (y / 2 + row) * half + x / 2;
    std::memcpy(m_cb + at, reference.Cb() + at, 16);
    std::memcpy(m_cr + at, reference.Cr() + at, 16);
  }
}

}  // namespace apeg
