// A decoded APEG picture: three planes of signed 16-bit samples (4:2:0) at
// the picture size padded to multiples of 16, with the two flags the player
// and the picture decoder share:
//   - settled: every picture shown before this one has been decoded;
//   - reference: the picture decoder holds this frame as a reference.
// Samples are never clamped here; reconstructed values outside 0..255 stay
// as they are until the frame is packed for output.
//
// Motion compensation works on whole macroblocks with half-pel vectors
// (vx, vy): luma is displaced by (floor(vx / 2), floor(vy / 2)) with a half
// step where vx or vy is odd; chroma first halves the vector toward zero and
// then does the same.  A prediction is added to the samples already stored
// (the residual) with 16-bit wrap-around.  A vector reaching outside the
// reference planes reads the nearest edge sample there.
//
// The three planes live in one block of the frame's own, each starting on
// a page boundary (kPlaneAlignment), so the planes of every frame sit at one
// offset within their pages whoever serves the memory.  Prediction reads
// rows of the reference pictures while it writes the same rows of the
// picture being decoded, and it is fastest with the frames' planes lined up
// this way: at unrelated offsets (each starting at another cache line of its
// page, as an allocator that varies where a large block starts leaves them)
// a 1280 x 720 group decoded 1.1 to 1.25 times slower.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace apeg {

class CFrameBuffer {
public:
  // Where each plane starts: a page boundary.
  static constexpr size_t kPlaneAlignment = 4096;

  CFrameBuffer() = default;
  virtual ~CFrameBuffer() = default;
  CFrameBuffer(const CFrameBuffer&) = delete;
  CFrameBuffer& operator=(const CFrameBuffer&) = delete;

  // Pads the size up to multiples of 16, sizes the planes to it with every
  // sample 0 (keeping their block when it is large enough) and clears both
  // flags.
  void Reset(uint32_t width, uint32_t height);

  uint32_t GetWidth() const { return m_width; }    // padded
  uint32_t GetHeight() const { return m_height; }  // padded
  // Macroblocks per row: GetWidth() / 16.
  uint32_t GetColumns() const { return m_width / 16; }

  // Null while the frame has no samples.
  int16_t* Luma() { return m_luma; }
  int16_t* Cb() { return m_cb; }
  int16_t* Cr() { return m_cr; }
  const int16_t* Luma() const { return m_luma; }
  const int16_t* Cb() const { return m_cb; }
  const int16_t* Cr() const { return m_cr; }

  bool IsSettled() const { return m_settled.load(std::memory_order_acquire); }
  void SetSettled(bool settled) { m_settled.store(settled, std::memory_order_release); }
  bool IsReference() const { return m_reference.load(std::memory_order_acquire); }
  void SetReference(bool reference) { m_reference.store(reference, std::memory_order_release); }

  // Writes six 8x8 blocks (luma 0 to 3: top left, top right, bottom left,
  // bottom right; then Cb and Cr) into macroblock `index` (raster order).
  void StoreMacroBlock(uint32_t index, const int16_t (*blocks)[64]);

  // Adds the prediction of macroblock `index` from one reference.
  void Predict(uint32_t index, const CFrameBuffer& reference, int32_t vx, int32_t vy);
  // Adds the average of a forward and a backward prediction, (f + b + 1) / 2
  // truncated toward zero.
  void PredictBidirectional(uint32_t index, const CFrameBuffer& forward, int32_t fx, int32_t fy,
                            const CFrameBuffer& backward, int32_t bx, int32_t by);
  // Replaces macroblock `index` by the reference's macroblock at the same place.
  void CopySkippedMacroBlock(uint32_t index, const CFrameBuffer& reference);

  // ---- output (movie/frameoutput.cpp) ----
  // Packs the frame into 32-bit pixels, bytes Y, U (Cb), V (Cr), 255, with
  // luma clamped to 16..235 and chroma to 16..240.  For the padded size
  // W x H: every pixel carries its luma; the chroma picture fills the
  // top-left W/2 x H/2 quarter, its last column repeated in the two columns
  // after it and its last row in the two rows below (for filtered sampling
  // at half resolution); every other pixel carries chroma 0.
  // Writes the W x H pixels row after row without gaps; nothing when the
  // frame is smaller than 16 x 16.
  void PackToPixels(uint8_t* pixels) const;
  // The same layout into a surface of any size: row y of the layout goes
  // `pitch` bytes after row y - 1, and only pixels inside both the surface
  // (width x height) and the frame are written.
  void PackToSurface(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height) const;

private:
  struct SBlockRelease {
    void operator()(std::byte* block) const;
  };

  uint32_t m_width = 0;
  uint32_t m_height = 0;
  std::unique_ptr<std::byte[], SBlockRelease> m_block;
  size_t m_blockBytes = 0;
  int16_t* m_luma = nullptr;
  int16_t* m_cb = nullptr;
  int16_t* m_cr = nullptr;
  std::atomic<bool> m_settled{false};
  std::atomic<bool> m_reference{false};
};

}  // namespace apeg
