// The drawing target of the shapes, and the writers that put coverage on it.
//
// IShapeTarget is what a shape needs of the surface it draws on: its size
// (pixels outside 0..GetWidth-1 x 0..GetHeight-1 are refused), whether it
// has a surface at all and an alpha map, the surface to write (after any
// copy on write), the box of pixels written so far ("drawn bounds", which
// only grows), one coverage buffer, the one-pixel lines and the two blends
// of a surface onto it.  The sprite surface holder implements it; so does
// CSurfaceShapeTarget, a plain surface used for the temporary surfaces of
// the blending steps and by tests.
//
// Writers turn (x, y, coverage) into pixel writes, with the semantics of the
// holder's pixel setters: colour values are clamped to 0..255 after
// scaling; pixels outside the target are dropped; every written pixel joins
// the drawn bounds.
//   Pixel:      R, G, B = colour * c / 255; alpha kept.
//   PixelAlpha: R, G, B = colour; A = A * c / 255 where there is an alpha map
//               (the pixel joins the drawn bounds either way).
//   AlphaOnly:  A = A * c / 255; nothing at all without an alpha map.
//   Accumulate: CCoverageBuffer::Add on the target's buffer.
// Products are made in 64 bits, so no script value overflows them.
#pragma once

#include <cstdint>
#include <memory>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/isurface.h"
#include "parts/surface/coverage.h"

namespace partsengine {

class CPolygonPath;

class IShapeTarget {
public:
  // A surface to draw on; shapes on a target without one fail.
  virtual bool HasTexture() const = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  virtual bool HasAlphaMap() const = 0;
  // The surface drawing may change; empty without one.
  virtual common::CInterfacePtr<ISurface> GetWritableTexture() = 0;
  virtual void ExtendBoundsByPoint(int32_t x, int32_t y) = 0;
  // The drawn bounds clipped to the size; all zero when empty.
  virtual common::CRect GetDrawnBounds() const = 0;
  virtual CCoverageBuffer& GetCoverageBuffer() = 0;
  // One-pixel lines without anti-aliasing (colour clamped; drawn bounds not
  // touched); the alpha line writes nothing and succeeds without alpha map.
  virtual bool DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b) = 0;
  virtual bool DrawThinLineAlpha(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t a) = 0;
  // The rectangle (sx, sy, width, height) of source blended at (dx, dy) by
  // source alpha; AlphaBlendSurface also keeps the larger alpha.
  virtual bool BlendSurface(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                            int32_t height) = 0;
  virtual bool AlphaBlendSurface(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                                 int32_t height) = 0;

protected:
  ~IShapeTarget() = default;
};

// Whether a shape has a surface to draw on.
inline bool HoldsSurface(const IShapeTarget* target) { return target != nullptr && target->HasTexture(); }

// ---- coverage outputs ---------------------------------------------------------------

// Where a rasteriser's pixels go.  Run stands for count pixels of one
// coverage from (x, y) rightward, in that order; Span for the pixels from
// (x, y) rightward taking coverages[0..count-1] in turn, those at 0 or
// below left out.
class CCoverageOutput {
public:
  virtual ~CCoverageOutput() = default;
  virtual void Pixel(int32_t x, int32_t y, int32_t coverage) = 0;
  virtual void Run(int32_t x, int32_t y, int32_t count, int32_t coverage);
  virtual void Span(int32_t x, int32_t y, int32_t count, const int32_t* coverages);
};

// Calls a CoverageSink per pixel (an empty sink raises bad_function_call).
class CSinkOutput final : public CCoverageOutput {
public:
  explicit CSinkOutput(const CoverageSink& sink) : m_sink(sink) {}
  void Pixel(int32_t x, int32_t y, int32_t coverage) override { m_sink(x, y, coverage); }

private:
  const CoverageSink& m_sink;
};

class CCoverageMask;

// Limits another output by a coverage mask: pixels where the mask is -1 are
// dropped, the others take the smaller coverage.
class CMaskedOutput final : public CCoverageOutput {
public:
  CMaskedOutput(const CCoverageMask& mask, CCoverageOutput& next) : m_mask(mask), m_next(next) {}
  void Pixel(int32_t x, int32_t y, int32_t coverage) override;

private:
  const CCoverageMask& m_mask;
  CCoverageOutput& m_next;
};

enum class EWriterMode { kPixel, kPixelAlpha, kAlphaOnly, kAccumulate };

// A writer of one mode on one target.  The surface is taken at the first
// pixel; the drawn bounds grow when the writer is finished or destroyed.
class CShapeWriter final : public CCoverageOutput {
public:
  CShapeWriter(IShapeTarget& target, EWriterMode mode, int32_t r, int32_t g, int32_t b, int32_t a);
  ~CShapeWriter() override;
  CShapeWriter(const CShapeWriter&) = delete;
  CShapeWriter& operator=(const CShapeWriter&) = delete;

  void Pixel(int32_t x, int32_t y, int32_t coverage) override;
  void Run(int32_t x, int32_t y, int32_t count, int32_t coverage) override;
  void Span(int32_t x, int32_t y, int32_t count, const int32_t* coverages) override;
  void Finish();

private:
  // Whether pixels can be written (the surface is taken on the first call).
  bool Open() { return m_opened ? m_width > 0 : OpenSurface(); }
  bool OpenSurface();
  // The four bytes for a coverage, as the word written under m_writeMask.
  uint32_t Word(int32_t coverage) {
    if (coverage == m_lastCoverage)
      return m_lastWord;
    if (coverage >= 0 && coverage <= 255 &&
        (m_known[static_cast<size_t>(coverage) / 64] >> (static_cast<size_t>(coverage) % 64) & 1) != 0) {
      m_lastCoverage = coverage;
      m_lastWord = m_words[static_cast<size_t>(coverage)];
      return m_lastWord;
    }
    return MakeWord(coverage);
  }
  uint32_t MakeWord(int32_t coverage);
  void Write(uint8_t* p, int64_t count, uint32_t word) const;
  // The first pixel of row y (kept while the rows follow one another).
  uint8_t* RowStart(int32_t y);

  IShapeTarget& m_target;
  EWriterMode m_mode;
  int32_t m_r;
  int32_t m_g;
  int32_t m_b;
  int32_t m_a;
  bool m_opened = false;
  common::CInterfacePtr<ISurface> m_surface;
  int32_t m_width = 0;  // clip: the target's size and the surface's own
  int32_t m_height = 0;
  bool m_alpha = false;
  uint32_t m_writeMask = 0;
  int32_t m_lastCoverage = -1;
  uint32_t m_lastWord = 0;
  // The words of coverages 0..255 met so far (bit c of m_known set).
  uint64_t m_known[4] = {0, 0, 0, 0};
  uint32_t m_words[256];
  int32_t m_rowY = -1;
  ptrdiff_t m_pitch = 0;
  uint8_t* m_row = nullptr;
  CPixelBounds m_written;
};

// A CoverageSink that writes through a CShapeWriter.
CoverageSink MakeWriterSink(CShapeWriter& writer);

// ---- buffered shapes --------------------------------------------------------------------

// The target's buffer sized to GetWidth x GetHeight, every cell untouched.
bool PrepareCoverage(IShapeTarget& target);
// Writes the buffer into the target's surface in coverage mode 1, 2 or 3
// (any other mode fails); on success the drawn bounds take the touched box.
bool FlushShape(IShapeTarget& target, int mode, int32_t r, int32_t g, int32_t b, int32_t a);
// Every vertex, truncated, into the drawn bounds.
void ExtendBoundsByPoints(IShapeTarget& target, const CPolygonPath& path);

// ---- a plain surface as target -----------------------------------------------------------

class CSurfaceShapeTarget final : public IShapeTarget {
public:
  CSurfaceShapeTarget() = default;
  explicit CSurfaceShapeTarget(common::CInterfacePtr<ISurface> surface) : m_surface(std::move(surface)) {}
  // A colour-and-alpha surface of the global surface factory, every byte 0;
  // empty target when none can be made.
  static std::unique_ptr<CSurfaceShapeTarget> CreateTransparent(int32_t width, int32_t height);

  bool HasTexture() const override { return m_surface.IsNotNull(); }
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  bool HasAlphaMap() const override;
  common::CInterfacePtr<ISurface> GetWritableTexture() override { return m_surface; }
  void ExtendBoundsByPoint(int32_t x, int32_t y) override { m_drawn.Include(x, y); }
  common::CRect GetDrawnBounds() const override { return m_drawn.ClipToSize(GetWidth(), GetHeight()); }
  CCoverageBuffer& GetCoverageBuffer() override { return m_coverage; }
  bool DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b) override;
  bool DrawThinLineAlpha(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t a) override;
  bool BlendSurface(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                    int32_t height) override;
  bool AlphaBlendSurface(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                         int32_t height) override;

  ISurface* GetSurface() const { return m_surface.Get(); }
  const CPixelBounds& GetRawDrawnBounds() const { return m_drawn; }

private:
  bool Blend(int32_t dx, int32_t dy, ISurface* source, int32_t sx, int32_t sy, int32_t width, int32_t height,
             bool keepMaxAlpha);

  common::CInterfacePtr<ISurface> m_surface;
  CPixelBounds m_drawn;
  CCoverageBuffer m_coverage;
};

// A one-pixel line on a surface, clipped to clipWidth x clipHeight (and the
// surface): the end points are moved along the segment onto the edges in
// integer arithmetic; horizontal and vertical lines are runs, others step
// the longer axis from its smaller end with the other coordinate in 8.8
// fixed point.  writeMask bit k writes byte k of bytes[].
void DrawThinLineOnSurface(ISurface* surface, int32_t clipWidth, int32_t clipHeight, int32_t x0, int32_t y0,
                           int32_t x1, int32_t y1, const uint8_t bytes[4], unsigned writeMask);

}  // namespace partsengine
