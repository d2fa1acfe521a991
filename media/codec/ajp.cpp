// The AJP decoder.  The masked heads of the streams are unmasked in private
// copies: the caller's buffer is only read, so several threads may decode
// the same bytes at once.
#include "media/codec/ajp.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "base/interfaceptr.h"
#include "media/codec/cgdecoder.h"
#include "media/codec/cgsurface.h"
#include "media/codec/jpeg.h"
#include "media/codec/planeinflate.h"
#include "media/codec/sidejob.h"
#include "media/surface/surface.h"

namespace decodecg {

void MaskAJPStream(uint8_t* bytes, int32_t count) {
  if (!bytes)
    return;
  for (int32_t i = 0; i < std::min(count, ajp::kMaskedBytes); ++i)
    bytes[i] ^= ajp::kMaskKey[i];
}

}  // namespace decodecg

namespace ajp {
namespace {

struct SHeader {
  int32_t width, height;
  int32_t colourOffset, colourSize;
  int32_t alphaOffset, alphaSize;
  int32_t planeSize;
};

bool Present(int32_t offset, int32_t length, int32_t fileSize) {
  return length >= 1 && offset >= 0 && offset < fileSize;
}

// A present stream must also end inside the file.
bool Inside(int32_t offset, int32_t length, int32_t fileSize) { return length <= fileSize - offset; }

// The stream's bytes with their head unmasked.
std::vector<uint8_t> Unmasked(const uint8_t* data, int32_t offset, int32_t length) {
  std::vector<uint8_t> bytes(data + offset, data + offset + length);
  decodecg::MaskAJPStream(bytes.data(), length);
  return bytes;
}

// count pixels of colour with byte 3 taken from alpha, into out; out may be
// colour itself.  Rows of out on a 16-byte boundary are written around the
// cache (the caller fences before the pixels are shared).
void PutAlpha(uint8_t* out, const uint8_t* colour, const uint8_t* alpha, int32_t count) {
  int32_t x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
  const bool stream = out != colour && (reinterpret_cast<uintptr_t>(out) & 15) == 0;
  for (; x + 16 <= count; x += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + x));
    const __m128i low = _mm_unpacklo_epi8(zero, a), high = _mm_unpackhi_epi8(zero, a);
    const __m128i spread[4] = {_mm_unpacklo_epi16(zero, low), _mm_unpackhi_epi16(zero, low),
                               _mm_unpacklo_epi16(zero, high), _mm_unpackhi_epi16(zero, high)};
    for (int i = 0; i < 4; ++i) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + 4 * x + 16 * i));
      const __m128i pixels = _mm_or_si128(_mm_and_si128(c, colourBytes), spread[i]);
      __m128i* at = reinterpret_cast<__m128i*>(out + 4 * x + 16 * i);
      if (stream)
        _mm_stream_si128(at, pixels);
      else
        _mm_storeu_si128(at, pixels);
    }
  }
#endif
  for (; x < count; ++x) {
    for (int k = 0; k < 3; ++k)
      out[4 * x + k] = colour[4 * x + k];
    out[4 * x + 3] = alpha[x];
  }
}

void FencePixels() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// A ring of decoded rows between the JPEG decoder and the side job that
// moves them on into the result with their alpha.  The decoding thread asks
// for each row's place (waiting while the ring is full), publishes the rows
// from the top that are complete, and finally says that no more follow
// (also after a failure).  The mover takes each new stretch of published
// rows as soon as it is there; both sides wait by yielding, since the other
// side is always at work and a sleep would outlast its step.  Rows start 4
// bytes past a 16-byte boundary, so the library writes them through the
// cache (aligned rows it writes around it); the mover writes the result
// around the cache.
class CRowRing {
public:
  // About what the cache beside a core holds.
  static constexpr size_t kBytes = size_t{1536} * 1024;

  CRowRing(int32_t width, int32_t height, const uint8_t* alpha)
      : m_width(width),
        m_pitch((static_cast<size_t>(width) * 4 + 15) & ~size_t{15}),
        m_rows(static_cast<int32_t>(
            std::min<int64_t>(height, std::max<int64_t>(16, static_cast<int64_t>(kBytes / m_pitch))))),
        m_alpha(alpha) {
    m_buffer.reset(new uint8_t[m_pitch * static_cast<size_t>(m_rows) + 32]);
    const uintptr_t at = reinterpret_cast<uintptr_t>(m_buffer.get());
    m_first = m_buffer.get() + (((at + 15) & ~uintptr_t{15}) - at) + 4;
  }

  // The surface that takes the rows, before the first row is published.
  void Attach(ISurface* target) { m_target = target; }

  // Row y's place, once the row that held it before has moved on.  While
  // waiting, takeOver() is tried now and then: true when the mover's work
  // has become this thread's (DrainHere was called).
  template <class F>
  uint8_t* RowAt(int32_t y, F&& takeOver) {
    for (int32_t tries = 1; y - m_moved.load(std::memory_order_acquire) >= m_rows; ++tries) {
      if (!m_here && tries % 64 == 0 && takeOver())
        continue;
      std::this_thread::yield();
    }
    return Row(y);
  }

  void Publish(int32_t rows) {
    m_published.store(rows, std::memory_order_release);
    if (m_here)
      MoveHere();
  }

  void Finish() { m_finished.store(true, std::memory_order_release); }

  // The mover: moves rows until the decode has finished and every published
  // row has moved.  Without a plane it only frees the ring: the decode fails
  // anyway.
  void Drain(bool withAlpha) {
    if (!withAlpha) {
      m_moved.store(INT32_MAX, std::memory_order_release);
      return;
    }
    int32_t moved = 0;
    for (;;) {
      const int32_t published = m_published.load(std::memory_order_acquire);
      if (published > moved) {
        Move(moved, published);
        moved = published;
        m_moved.store(moved, std::memory_order_release);
        continue;
      }
      if (m_finished.load(std::memory_order_acquire)) {
        if (m_published.load(std::memory_order_acquire) == moved)
          return;
        continue;
      }
      std::this_thread::yield();
    }
  }

  // The decoding thread becomes the mover: the rows published so far move
  // now, later ones as they are published.
  void DrainHere(bool withAlpha) {
    m_here = true;
    if (!withAlpha)
      m_moved.store(INT32_MAX, std::memory_order_release);
    else
      MoveHere();
  }

private:
  uint8_t* Row(int32_t y) { return m_first + static_cast<size_t>(y % m_rows) * m_pitch; }

  void MoveHere() {
    const int32_t moved = m_moved.load(std::memory_order_relaxed),
                  published = m_published.load(std::memory_order_relaxed);
    if (moved < published) {
      Move(moved, published);
      m_moved.store(published, std::memory_order_release);
    }
  }

  void Move(int32_t from, int32_t to) {
    for (int32_t y = from; y < to; ++y)
      PutAlpha(m_target->GetPixelAddress(0, y), Row(y), m_alpha + static_cast<size_t>(y) * static_cast<size_t>(m_width),
               m_width);
    FencePixels();
  }

  const int32_t m_width;
  const size_t m_pitch;
  const int32_t m_rows;
  const uint8_t* const m_alpha;
  std::unique_ptr<uint8_t[]> m_buffer;
  uint8_t* m_first = nullptr;
  ISurface* m_target = nullptr;
  bool m_here = false;  // decoding thread only
  std::atomic<int32_t> m_published{0};
  std::atomic<int32_t> m_moved{0};
  std::atomic<bool> m_finished{false};
};

}  // namespace
}  // namespace ajp

namespace decodecg {

bool CDecodeAJP::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  if (!data || size < 20)
    return false;
  width = ReadI32LE(data + 12);
  height = ReadI32LE(data + 16);
  return true;
}

ICGSurface* CDecodeAJP::Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) {
  if (!data || !factory || size < 36 || ReadI32LE(data + 4) != ajp::kVersion || size < ajp::kHeaderSize)
    return nullptr;
  const ajp::SHeader h{ReadI32LE(data + 12), ReadI32LE(data + 16), ReadI32LE(data + 20), ReadI32LE(data + 24),
                       ReadI32LE(data + 28), ReadI32LE(data + 32), ReadI32LE(data + 36)};
  const bool hasColour = ajp::Present(h.colourOffset, h.colourSize, size);
  const bool hasAlpha = ajp::Present(h.alphaOffset, h.alphaSize, size);
  // A file with neither stream has no pixels to hand out.
  if (!hasColour && !hasAlpha)
    return nullptr;
  if ((hasColour && !ajp::Inside(h.colourOffset, h.colourSize, size)) ||
      (hasAlpha && !ajp::Inside(h.alphaOffset, h.alphaSize, size)))
    return nullptr;

  // The plane must hold a byte for every pixel and could come from its stream.
  if (hasAlpha && (!ImageSizeAllowed(h.width, h.height) || h.planeSize < int64_t{h.width} * h.height ||
                   h.planeSize > int64_t{h.alphaSize} * kMaxInflateRatio + 4096))
    return nullptr;
  std::vector<uint8_t> alphaStream;
  std::unique_ptr<uint8_t[]> plane;
  if (hasAlpha) {
    alphaStream = ajp::Unmasked(data, h.alphaOffset, h.alphaSize);
    plane.reset(new uint8_t[static_cast<size_t>(h.planeSize)]);
  }
  auto inflateAlpha = [&] {
    return InflatePlane(alphaStream.data(), alphaStream.size(), plane.get(), static_cast<size_t>(h.planeSize));
  };

  // With alpha, a JPEG of the header's size decodes into the result; one of
  // another size leaves the result's colour black.  A large picture goes
  // through a ring of rows: the side job inflates the plane and then moves
  // each decoded row on into the result with its alpha, while the decoder
  // goes on.  Otherwise the plane comes first and the rows take their alpha
  // in place at the end.
  bool alphaInflated = !hasAlpha;
  bool alphaPut = false;  // the result's rows already carry their alpha
  common::CInterfacePtr<ISurface> colour;
  if (hasColour && hasAlpha && h.planeSize >= kSideJobMinBytes) {
    ajp::CRowRing ring(h.width, h.height, plane.get());
    const std::vector<uint8_t> stream = ajp::Unmasked(data, h.colourOffset, h.colourSize);
    ISurface* made = nullptr;
    common::CInterfacePtr<ISurface> target;  // the result, kept until the side job has ended
    {
      bool inflated = false;
      CSideJob side([&] {
        inflated = inflateAlpha();
        ring.Drain(inflated);
      });
      jpegcodec::SRowSink sink;
      sink.rowAt = [&](int32_t y) {
        if (target.IsNull())
          return made->GetPixelAddress(0, y);
        // The side job's work moves here when the ring is full before the
        // job has started.
        return ring.RowAt(y, [&] {
          if (!side.TakeBack())
            return false;
          inflated = inflateAlpha();
          ring.DrainHere(inflated);
          return true;
        });
      };
      sink.rowsDone = [&](int32_t rows) {
        if (target.IsNotNull())
          ring.Publish(rows);
      };
      auto make = [&](int32_t width, int32_t height) {
        const bool withAlpha = width == h.width && height == h.height;
        made = surfacefactory::CreateSurfaceToFill(factory, width, height, true, withAlpha);
        if (withAlpha && made) {
          target = common::CInterfacePtr<ISurface>(made);
          ring.Attach(made);
        }
        return made;
      };
      colour.Attach(jpegcodec::Decode(stream.data(), stream.size(), make, &sink));
      ring.Finish();
      side.Wait();
      alphaInflated = inflated;
    }
    alphaPut = target.IsNotNull();
  } else {
    if (hasAlpha)
      alphaInflated = inflateAlpha();
    if (hasColour && alphaInflated) {
      const std::vector<uint8_t> stream = ajp::Unmasked(data, h.colourOffset, h.colourSize);
      colour.Attach(jpegcodec::Decode(stream.data(), stream.size(), [&](int32_t width, int32_t height) {
        const bool withAlpha = hasAlpha && width == h.width && height == h.height;
        return surfacefactory::CreateSurfaceToFill(factory, width, height, true, withAlpha);
      }));
    }
  }
  if (!alphaInflated)
    return nullptr;
  if (hasColour && colour.IsNull())
    return nullptr;
  if (!hasAlpha)
    return WrapSurface(colour.Detach());

  common::CInterfacePtr<ISurface> result;
  if (colour.IsNotNull() && colour->HasAlpha()) {
    result = colour;
  } else {
    alphaPut = false;
    result.Attach(colour.IsNotNull() ? factory->CreateSurface(h.width, h.height, 32)
                                     : factory->CreateAlphaSurface(h.width, h.height));
  }
  if (result.IsNull())
    return nullptr;
  for (int32_t y = 0; y < h.height && !alphaPut; ++y) {
    uint8_t* row = result->GetPixelAddress(0, y);
    ajp::PutAlpha(row, row, plane.get() + static_cast<size_t>(y) * static_cast<size_t>(h.width), h.width);
  }
  return WrapSurface(result.Detach());
}

}  // namespace decodecg
